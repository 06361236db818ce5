// SPDX-License-Identifier: MIT
// ctof: reads temperatures in degrees Celsius from standard input and writes
// each in degrees Fahrenheit, with a prompt before every reading.
//
// It ends at the end of its input: exit status 0 if every word was
// converted, 1 if any was rejected (not a number, or out of range; each is
// told on standard error and the work goes on), 2 at once if reading or
// writing failed. An interrupt (SIGINT, SIGTERM, SIGHUP) ends it by the
// signal's default action once every text it produced is written out.

#include <algorithm>
#include <array>
#include <cerrno>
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

// The byte that stands before the cursor where standard input, output and
// error are one screen: the terminal echoes what is typed, so that is the
// last byte of whatever reached the screen last, a typed line read (its
// echo) or a write out of ctof's output (each seen by the two functions
// below) or a message (which ends its line). A typed line ends with its line
// end, but one ended by the end-of-file key does not, and leaves the cursor
// after the typed text.
char before_cursor = '\n';

long read_typed(int fd, void* buf, std::size_t size) noexcept {
    long n = io_read(fd, buf, size);
    if (n > 0)
        before_cursor = static_cast<const char*>(buf)[n - 1];
    return n;
}

long write_shown(int fd, const void* buf, std::size_t size) noexcept {
    long n = io_write_some(fd, buf, size);
    if (n > 0)
        before_cursor = static_cast<const char*>(buf)[n - 1];
    return n;
}

// Whether a message must first end the line the cursor stands on, so that
// it starts on a line of its own. That matters only where one screen shows
// it all: standard input, output and error are one terminal. There the
// cursor stands after the last byte of what out holds, which is written out
// before the message, or, when out holds nothing (or cannot be written out),
// after before_cursor. Anywhere else (redirected input, pipes, separate
// streams) a message is written as ever.
bool inside_a_line() noexcept {
    // Asked once, at the first message: the descriptors do not change.
    static const bool one_screen =
        io_same_terminal(stdin_fd, stdout_fd) && io_same_terminal(stdout_fd, stderr_fd);
    if (!one_screen)
        return false;
    char last = out.size > 0 && out.err == 0 ? out.buf[out.size - 1] : before_cursor;
    return last != '\n';
}

// An interrupt ends the program by its default action, once what was
// produced is written out: the output, then the message that was to follow
// it, if any (or what a write cut short by the interrupt left of it). ctof
// itself writes nothing more.
std::string_view held_message;
constexpr std::size_t failure_max = 128; // the longest failure line
void write_out_all(void*, std::size_t piece) noexcept {
    // Each prompt begins with a line feed, and a result text is followed by
    // one: pieces cut before a line feed end on whole texts.
    drain_texts(out, piece, '\n');
    // A message is one piece: at most the least piece every platform allows.
    static_assert(1 + message_max <= io_piece_min && 1 + failure_max <= io_piece_min);
    io_write(stderr_fd, held_message.data(), held_message.size());
}
[[noreturn]] void end_by_interrupt(std::string_view message = {}) noexcept {
    held_message = message;
    io_end_by_interrupt(write_out_all, nullptr);
}

// write_message writes a message to standard error. Once an interrupt has
// come, the write answers EINTR, or a write cut short by it leaves the rest:
// that is written out as the program ends, so that no text written after it
// (a prompt) stands without it. A write that fails otherwise loses only the
// message.
void write_message(std::string_view message) noexcept {
    std::size_t done = write_all(io_write_some, stderr_fd, message.data(), message.size());
    if (done < message.size() && io_interrupted())
        end_by_interrupt(message.substr(done));
}

// Standard output is written out first, so that where both streams reach
// one place the message stands after the prompt it answers.
void tell(std::uint64_t line, std::string_view why, const shown_text& text) {
    char line_text[1 + message_max];
    char* p = line_text;
    if (inside_a_line())
        *p++ = '\n';
    char* end = rejection_message(p, line, why, text);
    std::string_view message(line_text, static_cast<std::size_t>(end - line_text));
    drain(out);
    write_message(message);
    before_cursor = '\n';
}

// A failed read or write ends the program: nothing after it could be trusted
// to reach its reader. A read or write cut short by an interrupt (err is
// EINTR, or 0 where the output kept no failure) is no failure: the interrupt
// ends the program. A failure that comes with an interrupt is told before
// the interrupt ends it.
int fail(std::string_view what, int err) {
    if (io_interrupted() && (err == 0 || err == EINTR))
        end_by_interrupt();
    char line_text[1 + failure_max];
    std::string_view why = std::strerror(err);
    if (why.size() > 80)
        why = why.substr(0, 80);
    char* p = line_text;
    if (inside_a_line())
        *p++ = '\n';
    for (std::string_view s :
         {std::string_view("ctof: "), what, std::string_view(": "), why, std::string_view("\n")}) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    }
    write_message(std::string_view(line_text, static_cast<std::size_t>(p - line_text)));
    // The interrupt may have come as the line was taken whole.
    if (io_interrupted())
        end_by_interrupt();
    return 2;
}

// The result text and the next prompt: answer_max bytes at most, and a
// block's answers one result text more, the one written ahead of an answer
// that does not follow (see between). The room for a block's answers is
// reserved once, and each is written without a check of its own: callgrind
// counted 297 instructions a number on bench/throughput.sh's input with one
// room check an answer, 280 with one a block.
constexpr std::size_t answer_max = result.size() + fixed6_max + prompt.size();
static_assert(block_max * answer_max + result.size() <= sizeof output::buf);

// Between two results stand the prompt and the next result text, copied as
// one piece: a block's answers are written as its first result text, then
// each result followed by between, and the last result text, written ahead,
// is dropped. Against two copies an answer, callgrind counted 219.1
// instructions a number on bench/throughput.sh's input against 220.9.
constexpr auto between = [] {
    std::array<char, prompt.size() + result.size()> text{};
    std::copy(prompt.begin(), prompt.end(), text.begin());
    std::copy(result.begin(), result.end(), text.begin() + prompt.size());
    return text;
}();

// write_result writes the result text at p and returns its end. Copied as
// 32 bytes and the last 16, which GCC writes with three 16-byte stores where
// it writes the 41 bytes whole with a byte-wise rep movsb: callgrind counted
// 205.3 instructions a number on bench/throughput.sh's input against 206.5.
char* write_result(char* p) noexcept {
    static_assert(result.size() >= 32);
    std::memcpy(p, result.data(), 32);
    std::memcpy(p + result.size() - 16, result.data() + result.size() - 16, 16);
    return p + result.size();
}

// write_common writes the answers to the Fahrenheit values from f on that
// format_common takes, each result followed by between, at p; it stops at
// last or at the first value that format_common does not take, and returns
// where it stopped, p moved past what it wrote. A loop of its own, without
// the calls that the other values need, keeps between in registers:
// callgrind counted 209.5 instructions a number on bench/throughput.sh's
// input against 213.0.
const float* write_common(char*& p, const float* f, const float* last) noexcept {
    for (; f != last; ++f) {
        char* end = format_common(p, *f);
        if (end == nullptr)
            break;
        std::memcpy(end, between.data(), between.size());
        p = end + between.size();
    }
    return f;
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
    in.read = read_typed;
    out.write = write_shown;
    io_catch_interrupts();
    reader rd{&in};
    int status = 0;
    if (!put(out, prompt))
        return fail("write error", out.err);
    // The readings that the bytes held complete are converted together, then
    // written in order, each answer or message in its place.
    reading block[block_max];
    float ctemp[block_max];
    float ftemp[block_max];
    for (;;) {
        // An interrupt is acted on once a block is written: one load a block.
        if (io_interrupted())
            end_by_interrupt();
        // The Celsius values come in an array of floats, so that the
        // conversions read and write arrays, which GCC vectorises: callgrind
        // counted 260 instructions a number on bench/throughput.sh's input
        // with this, 289 with to_fahrenheit of each reading's value.
        int n = read_block(rd, block, ctemp);
        // Every reading but a block's last is a number.
        int numbers = block[n - 1].kind == outcome::number ? n : n - 1;
        for (int i = 0; i < numbers; ++i)
            ftemp[i] = to_fahrenheit(ctemp[i]);
        if (numbers > 0) {
            // Each answer's result text stands written ahead of p.
            char* p = room(out, static_cast<std::size_t>(numbers) * answer_max + result.size());
            if (p == nullptr)
                return fail("write error", out.err);
            p = write_result(p);
            const float* last = ftemp + numbers;
            for (const float* f = ftemp;; ++f) {
                f = write_common(p, f, last);
                if (f == last)
                    break;
                // The range rule: a Celsius value beyond the floats, or one
                // whose Fahrenheit value is, has no result to show. The
                // values that format_common takes are finite, so only the
                // others are tested: against a test of every value,
                // callgrind counted 220.9 instructions a number on
                // bench/throughput.sh's input against 225.8.
                if (std::isinf(*f)) [[unlikely]] {
                    commit(out, p - result.size());
                    status = 1;
                    if (!reject(block[f - ftemp], why_out_of_range))
                        return fail("write error", out.err);
                    auto left = static_cast<std::size_t>(last - f - 1);
                    p = room(out, left * answer_max + result.size());
                    if (p == nullptr)
                        return fail("write error", out.err);
                    p = write_result(p);
                    continue;
                }
                p = format_fixed6(p, *f);
                std::memcpy(p, between.data(), between.size());
                p += between.size();
            }
            commit(out, p - result.size());
        }
        if (numbers == n)
            continue;
        const reading& r = block[n - 1];
        switch (r.kind) {
        case outcome::number:
            break;
        case outcome::not_a_number:
            status = 1;
            if (!reject(r, why_not_a_number))
                return fail("write error", out.err);
            break;
        case outcome::end:
            // The last prompt ends no line; at a terminal the shell's prompt
            // would stand on the same line.
            if (io_is_terminal(stdout_fd))
                put(out, "\n");
            if (!drain(out))
                return fail("write error", out.err);
            if (io_interrupted())
                end_by_interrupt();
            return status;
        case outcome::failed:
            // What was produced is written out before the failure is told;
            // the text of the reading that failed counts for nothing.
            drain(out);
            return fail("read error", in.err);
        case outcome::stopped: // write_out could not write out
            return fail("write error", out.err);
        }
    }
}
