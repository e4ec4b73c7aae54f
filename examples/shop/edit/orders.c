/* Order totals. */
#include "shop.h"

/* Orders above this amount, in cents, get the bulk discount. */
#define BULK_ORDER_CENTS 100000L
#define BULK_DISCOUNT_PERCENT 5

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
    if (total > BULK_ORDER_CENTS)
        return BULK_DISCOUNT_PERCENT;
    return 0;
}
