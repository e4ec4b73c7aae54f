/* The shop's shared declarations. */
#ifndef SHOP_H
#define SHOP_H

#include <stddef.h>

#define MAX_ITEMS 64

/* name holds at most 31 characters plus the NUL that strcmp in find_item needs. */
struct item {
    char name[32];
    int price_cents;
    int stock;
};

int find_item(const struct item *items, size_t count, const char *name);
long order_total(const struct item *items, const int *quantities, size_t count);
int discount_percent(long total);

#endif
