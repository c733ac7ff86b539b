// What the adapter's modes share: the failure and status requests of the tests and the rule that
// gives a reserved macro name its undefinition first.
#pragma once

#include <optional>
#include <string_view>

// True (after saying so on standard error) when $KVC_STANDIN_FAIL names name.
bool fails_on_request(std::string_view tool, std::string_view name);

// The status $KVC_STANDIN_STATUS asks for; none when it is unset or empty, 100 (reported) when
// it is not one from 0 to 255.
std::optional<int> requested_status(std::string_view tool);

// The name a "-D" item defines ("-D<name>", "-D<name>=<text>", "-D<name>(<params>)=<text>")
// when it is reserved: two underscores, or an underscore and a capital letter. Else empty.
std::string_view reserved_macro(std::string_view item);
