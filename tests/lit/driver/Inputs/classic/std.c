/* Compiles only when the language version is WANT and strictness is as STRICT asks. */
#ifdef __cplusplus
#if __cplusplus != WANT
#error wrong C++ version
#endif
#elif __STDC_VERSION__ + 0 != WANT
#error wrong C version
#endif
#if defined(__STRICT_ANSI__) != STRICT
#error wrong strictness
#endif
int std_checked;
