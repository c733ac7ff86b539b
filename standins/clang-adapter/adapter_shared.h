// What the adapter's modes share: the failure and status requests of the tests, the rule that
// gives a reserved macro name its undefinition first, and running a compiler as a child that a
// signal ends together with everything it started.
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

// The modes that run the compilers as children rather than in the adapter's place: from here on
// SIGHUP, SIGINT and SIGTERM (unless inherited as ignored) are noted, passed on to the child
// unless the adapter leads its process group (a signal to the group reaches the child and its
// children as well), and the adapter ends only once it has cleaned up (end_if_signalled).
void pass_signals_to_children();
// Runs argv (item 0 a path; null-terminated) as a child and waits until it and every program it
// left running have ended: the adapter adopts those, so that none writes after the adapter ended.
// The child's wait status; -1 when it did not start (a noted signal, or no process could be made),
// and a program that cannot be run ends the child with status 127 after a line on standard error.
// A signal that comes before the child runs the program ends the child first (status 125): a
// child never misses a signal that the adapter got while it started.
int run_and_wait_all(std::string_view tool, char* const* argv);
// True once a signal was noted.
bool signal_noted();
// Ends the adapter by the noted signal, when there is one.
void end_if_signalled();
