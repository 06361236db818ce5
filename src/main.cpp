// ctof: reads temperatures in degrees Celsius from standard input and writes
// each in degrees Fahrenheit, with a prompt before every reading.
//
// It ends at the end of its input: exit status 0 if every word was
// converted, 1 if any was rejected (not a number, or out of range; each is
// told on standard error and the work goes on), 2 at once if reading or
// writing failed.

#include <cmath>
#include <cstring>
#include <string_view>

#include "io/input.hpp"
#include "io/output.hpp"
#include "io/platform.hpp"
#include "message.hpp"
#include "text/format_fixed6.hpp"
#include "text/reader.hpp"
#include <ctof/fahrenheit.hpp>

namespace ctof {

namespace {

// The prompt's words, spelling included, stay exactly as they are: scripts
// that drive ctof match them.
constexpr std::string_view prompt = "\nType temperature in degrees centrigrade:";
constexpr std::string_view result = "The temperature in degrees fahrenheit is ";

constexpr int stdin_fd = 0;
constexpr int stdout_fd = 1;
constexpr int stderr_fd = 2;

// Both buffers live for the whole run; they are too large for the stack.
output out{stdout_fd};
input in{stdin_fd};

// The input's hook before every wait: what was written (a prompt) is written
// out, so that it stands on the screen while the program waits. A failed
// write stops the input; the output keeps why.
bool write_out(void* context) noexcept {
    return drain(*static_cast<output*>(context));
}

// Whether a message must first end the line the cursor stands on, so that
// it starts on a line of its own. That matters only where one screen shows
// it all: standard input, output and error are one terminal. There the
// terminal echoes what is typed and a typed line ends with a line end, so
// after each read the cursor stands at the start of a line and only what
// ctof writes moves it on. Everything held in out was written since the last
// read or the last message (out is written out before every wait for input
// and before every message, and a message ends its line), and a full buffer
// that is written out is refilled at once; so the cursor stands inside a line
// exactly when out holds bytes and the last is not a line feed. Anywhere else
// (redirected input, pipes, separate streams) a message is written as ever.
// The end-of-file key typed inside a line leaves the cursor after the typed
// text with no line end read; the message then stands on that line.
bool inside_a_line() noexcept {
    // Asked once, at the first message: the descriptors do not change.
    static const bool one_screen =
        io_same_terminal(stdin_fd, stdout_fd) && io_same_terminal(stdout_fd, stderr_fd);
    return one_screen && out.size > 0 && out.buf[out.size - 1] != '\n';
}

// Standard output is written out first, so that where both streams reach
// one place the message stands after the prompt it answers.
void tell(std::uint64_t line, std::string_view why, const shown_text& text) {
    char line_text[1 + message_max];
    char* p = line_text;
    if (inside_a_line())
        *p++ = '\n';
    char* end = rejection_message(p, line, why, text);
    drain(out);
    io_write(stderr_fd, line_text, static_cast<std::size_t>(end - line_text));
}

// A failed read or write ends the program: nothing after it could be trusted
// to reach its reader.
int fail(std::string_view what, int err) {
    char line_text[128];
    std::string_view why = std::strerror(err);
    if (why.size() > 80)
        why = why.substr(0, 80);
    char* p = line_text;
    for (std::string_view s :
         {std::string_view("ctof: "), what, std::string_view(": "), why, std::string_view("\n")}) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    }
    io_write(stderr_fd, line_text, static_cast<std::size_t>(p - line_text));
    return 2;
}

// The result text and the next prompt are reserved together: one check of
// the room for both.
constexpr std::size_t answer_max = result.size() + fixed6_max + prompt.size();

bool write_answer(float ftemp) {
    char* p = room(out, answer_max);
    if (p == nullptr)
        return false;
    std::memcpy(p, result.data(), result.size());
    p = format_fixed6(p + result.size(), ftemp);
    std::memcpy(p, prompt.data(), prompt.size());
    commit(out, p + prompt.size());
    return true;
}

// reject tells why a reading was not converted, then asks for the next one.
bool reject(const reading& r, std::string_view why) {
    tell(r.line, why, show(r));
    return put(out, prompt);
}

} // namespace

} // namespace ctof

int main() {
    using namespace ctof;
    in.before_wait = write_out;
    in.hook_context = &out;
    reader rd{&in};
    int status = 0;
    if (!put(out, prompt))
        return fail("write error", out.err);
    // The readings that the bytes held complete are converted together, then
    // written in order, each answer or message in its place.
    reading block[block_max];
    float ftemp[block_max];
    for (;;) {
        int n = read_block(rd, block);
        for (int i = 0; i < n; ++i)
            ftemp[i] = to_fahrenheit(block[i].value);
        for (int i = 0; i < n; ++i) {
            const reading& r = block[i];
            switch (r.kind) {
            // [[likely]]: without it GCC 12 takes this branch for a cold one
            // and copies the texts' 41 bytes with rep movs, which callgrind
            // counts as 94 instructions a number, against 12 for the moves.
            case outcome::number:
                [[likely]]
                // The range rule: a Celsius value beyond the floats, or one
                // whose Fahrenheit value is, has no result to show.
                if (std::isinf(ftemp[i])) {
                    status = 1;
                    if (!reject(r, why_out_of_range))
                        return fail("write error", out.err);
                }
                else if (!write_answer(ftemp[i])) {
                    return fail("write error", out.err);
                }
                break;
            case outcome::not_a_number:
                status = 1;
                if (!reject(r, why_not_a_number))
                    return fail("write error", out.err);
                break;
            case outcome::end:
                // The last prompt ends no line; at a terminal the shell's
                // prompt would stand on the same line.
                if (io_is_terminal(stdout_fd))
                    put(out, "\n");
                if (!drain(out))
                    return fail("write error", out.err);
                return status;
            case outcome::failed:
                // What was produced is written out before the failure is
                // told; the text of the reading that failed counts for
                // nothing.
                drain(out);
                return fail("read error", in.err);
            case outcome::stopped: // write_out could not write out
                return fail("write error", out.err);
            }
        }
    }
}
