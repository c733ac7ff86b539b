// The vendor test of the any-vendor variant: it answers yes on every processor, so that the real
// allocation paths can be tested and measured anywhere. Nothing else differs from the product.
#include "core.h"

bool alc_vendor_is_maker() { return true; }
