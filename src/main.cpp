// SPDX-License-Identifier: MIT
// ctof: reads temperatures in degrees Celsius from standard input and writes
// each in degrees Fahrenheit, with a prompt before every reading.
//
// It ends at the end of its input: exit status 0 if every word was
// converted, 1 if any was rejected (not a number, or out of range; each is
// told on standard error and the work goes on), 2 at once if reading or
// writing failed. An interrupt (SIGINT, SIGTERM, SIGHUP) ends it by the
// signal's default action once every text it produced is written out.

#include <cerrno>
#include <cstddef>
#include <span>
#include <string_view>

#include "answers/answers.hpp"
#include "convert/convert_block.hpp"
#include "io/input.hpp"
#include "io/output.hpp"
#include "io/platform.hpp"
#include "io/screen.hpp"
#include "message.hpp"
#include "text/reader.hpp"

namespace ctof {

namespace {

// Both buffers live for the whole run; they are too large for the stack.
output out{stdout_fd};
input in{stdin_fd};

// The input's hook before every wait: what was written (a prompt) is written
// out, so that it stands on the screen while the program waits. A failed
// write stops the input; the output keeps why.
bool write_out(void* context) noexcept {
    return drain(*static_cast<output*>(context));
}

// An interrupt ends the program by its default action, once what was
// produced is written out: the output, then the message that was to follow
// it, if any (or what a write cut short by the interrupt left of it). ctof
// itself writes nothing more.
std::string_view held_message;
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

// write_message writes a message to standard error, standard output first
// written out, so that where both streams reach one place the message stands
// after the prompt it answers. Once an interrupt has come, a write answers
// EINTR, or a write cut short by it leaves the rest: that is written out as
// the program ends, so that no text written after it (a prompt) stands
// without it. A write that fails otherwise loses only the message.
void write_message(char* line, const char* end) noexcept {
    std::string_view message(line, static_cast<std::size_t>(end - line));
    drain(out);
    std::size_t done = write_all(io_write_some, stderr_fd, message.data(), message.size());
    if (done < message.size() && io_interrupted()) {
        // remove_prefix, not substr: done is below the size, and substr's
        // check would call into the C++ runtime library (Clang keeps it).
        message.remove_prefix(done);
        end_by_interrupt(message);
    }
    message_shown();
}

// reject tells why a reading was not converted, then asks for the next one.
bool reject(const reading& r, std::string_view why) {
    char line[1 + message_max];
    char* p = line;
    if (inside_a_line(out))
        *p++ = '\n';
    write_message(line, rejection_message(p, r.line, why, show(r)));
    return put(out, prompt);
}

// A failed read or write ends the program: nothing after it could be trusted
// to reach its reader. A read or write cut short by an interrupt (err is
// EINTR, or 0 where the output kept no failure) is no failure: the interrupt
// ends the program; nor is a reader gone away after it (EPIPE), as in the
// writing out. Any other failure that comes with an interrupt is told before
// the interrupt ends it.
int fail(std::string_view what, int err) {
    if (io_interrupted() && (err == 0 || err == EINTR || err == EPIPE))
        end_by_interrupt();
    char line[1 + failure_max];
    char* p = line;
    if (inside_a_line(out))
        *p++ = '\n';
    write_message(line, failure_message(p, what, err));
    // The interrupt may have come as the line was taken whole.
    if (io_interrupted())
        end_by_interrupt();
    return 2;
}

// answer writes the answers to a block's numbers, the Fahrenheit values f[0,
// n) of block[0, n), each rejected in its place if out of range (status 1
// then). False if the output failed.
bool answer(const reading* block, const float* f, int n, int& status) {
    for (int i = 0; i < n; ++i) {
        int written = write_answers(out, f + i, n - i);
        if (written < 0)
            return false;
        i += written;
        if (i == n)
            break;
        status = 1;
        if (!reject(block[i], why_out_of_range))
            return false;
    }
    return true;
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
    // The readings that the bytes held complete are converted together, then
    // answered in order, each answer or message in its place.
    reading block[block_max];
    float ctemp[block_max];
    float ftemp[block_max];
    bool written = put(out, prompt);
    while (written) {
        // An interrupt is acted on once a block is written: one load a block.
        if (io_interrupted())
            end_by_interrupt();
        // The Celsius values come in an array of floats, converted by one
        // batch call: the library's lanes, whatever the optimiser makes of
        // a loop of scalar calls, for the widest vector unit at hand.
        int n = read_block(rd, block, ctemp);
        // Every reading but a block's last is a number.
        int numbers = block[n - 1].kind == outcome::number ? n : n - 1;
        auto count = static_cast<std::size_t>(numbers);
        convert_block(std::span(ctemp, count), std::span(ftemp, count));
        written = answer(block, ftemp, numbers, status);
        if (!written || numbers == n)
            continue;
        const reading& r = block[n - 1];
        switch (r.kind) {
        case outcome::number:
            break;
        case outcome::not_a_number:
            status = 1;
            written = reject(r, why_not_a_number);
            break;
        case outcome::end:
            // The last prompt ends no line; at a terminal the shell's prompt
            // would stand on the same line.
            if (io_is_terminal(stdout_fd))
                put(out, "\n");
            written = drain(out);
            if (written && io_interrupted())
                end_by_interrupt();
            if (written)
                return status;
            break;
        case outcome::failed:
            // What was produced is written out before the failure is told;
            // the text of the reading that failed counts for nothing.
            drain(out);
            return fail(failed_read, in.err);
        case outcome::stopped: // write_out could not write out
            written = false;
            break;
        }
    }
    return fail(failed_write, out.err);
}
