// Found through the -I of the input's folder that kvkc64 adds to the build options.
#define VALUE_TYPE float
