#include <stdio.h>
#include <stdlib.h>

/* Divides a by b. */
int divide(int a, int b)
{
    return a / b;
}

int main(void)
{
    int x = 0;
    printf("%d\n", divide(10, 0));
    printf("%d\n", x);
    return EXIT_SUCCESS;
}
