/* An inline function for every inline dialect: with GNU semantics "extern inline" is the
   definition for inlining only, with C99 semantics plain "inline" is. The callable copy is in
   twice.c, so two sources that include this header link without a second definition. */
#ifdef __GNUC_GNU_INLINE__
#define TWICE_INLINE extern inline
#else
#define TWICE_INLINE inline
#endif
TWICE_INLINE int twice(int x) { return 2 * x; }
