/* A stdio program whose output shows what the classic command asked of its compile. */
#include <stdio.h>

#include "from_iquote.h"
#include <from_include.h>
#include <from_isystem.h>

int main(void) {
  printf("hello from the classic C compile\n");
  /* None of these six macros is defined here, so the compile fails unless the headers and the
     command line supply them all. */
  printf("headers %d %d %d, preincluded %d %d, macro-only %d\n", FROM_IQUOTE, FROM_INCLUDE,
         FROM_ISYSTEM, FROM_PREINCLUDE, FROM_SYSTEM_PREINCLUDE, FROM_MACROS_ONLY);
  printf("__STDC_VERSION__ %ld\n", (long)__STDC_VERSION__);
#ifdef __STRICT_ANSI__
  printf("strict\n");
#endif
  /* A char holding -1 stays negative when char is signed and becomes 255 when it is unsigned. */
  printf("char %s\n", (char)-1 > 0 ? "unsigned" : "signed");
#if defined(__PIC__) && !defined(__PIE__)
  /* A PIE compile defines __PIC__ too, hence the test on __PIE__. */
  printf("position-independent code\n");
#endif
#ifdef __OPTIMIZE__
  printf("optimized\n");
#endif
#if defined(__clang__) && __GNUC__ == 12 && __GXX_ABI_VERSION == 1017
  printf("classic macro set\n");
#endif
  return 0;
}
