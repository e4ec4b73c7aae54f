/* Order totals. */
#include "shop.h"

/* Sums price_cents times quantity over the first count items; a count of 0 gives 0. */
long order_total(const struct item *items, const int *quantities, size_t count)
{
    long total = 0;
    size_t i;
    for (i = 0; i < count; i++) {
        int amount = items[i].price_cents * quantities[i];
        total += amount;
    }
    return total;
}

int discount_percent(long total)
{
    /* Example: a total of 100000 gives 0, while 100001 gives 5. */
    if (total > 100000)
        return 5;
    return 0;
}
