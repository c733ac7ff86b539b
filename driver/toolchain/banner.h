// The driver's version identity: the version texts other areas put into macros and switches,
// and the banner that the version option prints.
#pragma once

#include <cstdint>
#include <cstdio>

// Bits 0-19 the product-name message, 20-22 the banner template, 24-25 the architecture
// (1 = 32-bit), bit 29 always set.
extern uint32_t g_product_identity;
// Message written after the architecture in the classic templates; -1 for none.
extern int32_t g_banner_suffix_id;
// Set by the prescan when it sees an option of the bi-endian family, or an MCU option.
extern uint8_t g_biendian_option_seen;
extern uint8_t g_mcu_option_seen;

// The word size is a word_size_kind.
void drv_set_product_identity(int word_size);
// New string: the banner line for the identity word, with a newline.
char* drv_compose_banner(const char* version);
// Writes the banner, the copyright line and an empty line, then flushes.
void drv_print_banner(std::FILE* out, int product_flag, const char* version);
void drv_print_copyright(std::FILE* out);

const char* drv_version_text();
const char* drv_version_text_arch(int word_size);
const char* drv_version_number_text();
const char* drv_patch_level_text();
const char* drv_build_date_text();
const char* drv_release_status_text();
const char* drv_copyright_text();
