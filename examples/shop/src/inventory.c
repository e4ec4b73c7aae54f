/* Inventory look-ups. */
#include <string.h>
#include "shop.h"

/* Returns the index of the first item whose name equals name exactly, or -1 when none does. */
int find_item(const struct item *items, size_t count, const char *name)
{
    int i;
    for (i = 0; i < count; i++) {
        if (strcmp(items[i].name, name) == 0)
            return i;
    }
    return -1;
}
