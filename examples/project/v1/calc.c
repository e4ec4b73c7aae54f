/*
 * Prints the result of divide for 10 and 0, then x.
 */
#include <stdio.h>

int divide(int a, int b)
{
    return a / b;
}

int main(void)
{
    int x;
    printf("%d\n", divide(10, 0));
    printf("%d\n", x);
    return 0;
}
