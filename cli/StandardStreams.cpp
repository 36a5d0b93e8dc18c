/*
 * Adapts the standard streams to TStream and runs one cipher routine from an input to an output,
 * each of which may be a file or "-". Standard input is either streamed as it comes or read whole
 * into memory up to a limit, block by block, so an oversized input is refused as soon as it passes
 * the limit. The one-way stream classes move only forward and refuse any seek or resize.
 * CipherWithProgress wraps the input in a progress stream and commits a file output only after the
 * routine returns.
 */
#include "cli/StandardStreams.h"

#include "age/AgeCrypto.h"
#include "cli/ExitStatus.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace velcli {

namespace {

[[noreturn]] void OneWayOnly() {
    throw EStreamError("standard input and output are read and written once, front to back");
}

// Hands over the stream's bytes a block at a time; raises an error that says `limitText` once
// more than `limit` bytes arrive, without reading on.
template <typename Take>
void EachBlockAtMost(std::istream& in, std::size_t limit, const std::string& limitText, Take take) {
    // Reads 64 KiB at a time. The block is wiped on both ways out, since it may hold plain text.
    constexpr int32_t kBlockSize = 64 * 1024;
    std::array<char, kBlockSize> block;
    std::size_t total = 0;
    // A short last read sets failbit but leaves gcount above zero, so the second test still takes
    // that final block; the loop ends when a read yields nothing.
    while (in.read(block.data(), kBlockSize) || in.gcount() > 0) {
        const auto got = static_cast<int32_t>(in.gcount()); // at most kBlockSize
        total += static_cast<std::size_t>(got);
        // Checked before `take`, so no byte beyond the limit is handed on: with a 64 MiB limit, an
        // input of 64 MiB plus one byte fails on its last block.
        if (total > limit) {
            age::WipeBytes(block.data(), block.size());
            throw std::runtime_error(limitText);
        }
        take(block.data(), got);
    }
    age::WipeBytes(block.data(), block.size());
}

bool IsStandard(const std::string& name) {
    return name == kStandardStream;
}

// The input: a file, standard input as it comes, or standard input whole.
struct OpenedInput {
    std::unique_ptr<TFileStream> file;
    std::unique_ptr<TStream> standard;
    // OpenInput sets exactly one of the two pointers; the file is used when it is set.
    TStream& Stream() { return file ? static_cast<TStream&>(*file) : *standard; }
};

OpenedInput OpenInput(Console& console, const std::string& name, const StandardInputUse& use) {
    OpenedInput input;
    if (!IsStandard(name)) {
        input.file = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyWrite);
    } else if (use.limit == 0) {
        input.standard = std::make_unique<InputStream>(console.in);
    } else {
        // A limited use drains standard input into memory and rewinds it, so the routine gets a
        // stream it can seek, with a known size.
        auto memory = std::make_unique<TMemoryStream>();
        EachBlockAtMost(console.in, use.limit, use.limitText,
                        [&](const char* data, int32_t got) { memory->WriteBuffer(data, got); });
        memory->SetPosition(0);
        input.standard = std::move(memory);
    }
    return input;
}

} // namespace

int64_t OneWayStream::Seek(int64_t offset, TSeekOrigin origin) {
    // Only Seek(0, soCurrent), which asks for the current position, is allowed; any real move
    // raises.
    if (offset != 0 || origin != TSeekOrigin::soCurrent)
        OneWayOnly();
    return position_;
}

void OneWayStream::SetSize(int64_t) {
    OneWayOnly();
}

int32_t InputStream::Read(void* buffer, int32_t count) {
    in_.read(static_cast<char*>(buffer), count);
    const auto got = static_cast<int32_t>(in_.gcount());
    // Running out of input sets only eof and fail, so a short read just returns its count; only a
    // real read error (badbit) raises.
    if (in_.bad())
        throw EReadError();
    position_ += got;
    return got;
}

int32_t InputStream::Write(const void*, int32_t) {
    OneWayOnly();
}

int32_t OutputStream::Read(void*, int32_t) {
    OneWayOnly();
}

int32_t OutputStream::Write(const void* buffer, int32_t count) {
    out_.write(static_cast<const char*>(buffer), count);
    // Checked after each write, so a closed pipe or a full disk raises EWriteError instead of
    // losing output silently.
    if (!out_)
        throw EWriteError();
    position_ += count;
    return count;
}

std::string ReadAtMost(std::istream& in, std::size_t limit, const std::string& limitText) {
    std::string text;
    EachBlockAtMost(in, limit, limitText, [&](const char* data, int32_t got) {
        text.append(data, static_cast<std::size_t>(got));
    });
    return text;
}

void CipherWithProgress(Console& console, const std::string& inputName,
                        const std::string& outputName, ProgressBar& bar,
                        const StandardInputUse& standardInput, TSafeFileStream::TReplace replace,
                        const TStreamRoutine& routine) {
    OpenedInput input = OpenInput(console, inputName, standardInput);
    ProgressStream watched(input.Stream(), bar);
    if (IsStandard(outputName)) {
        OutputStream output(console.out);
        routine(watched, output);
        // Flushed and checked here because buffered bytes can fail only when they are flushed.
        console.out.flush();
        if (!console.out)
            throw EWriteError();
        return;
    }
    // The input file is passed so the output can be kept from being that same file; the output
    // name is replaced only at Commit.
    TSafeFileStream output(outputName, input.file.get(), TSafeFileStream::kShared, replace);
    routine(watched, output);
    output.Commit();
}

StandardInputUse LegacyStandardInput(bool encrypt) {
    // Decryption gets twice the plain limit, since cipher text is larger than its plain text. The
    // shift by 20 turns bytes into MiB, so 64 MiB of plain text allows 128 MiB of cipher text.
    const std::size_t limit = encrypt ? kLegacyPlainLimit : 2 * kLegacyPlainLimit;
    return {limit, "standard input holds more than " + std::to_string(limit >> 20) +
                       " MiB, the most the legacy formats read from it (they need the whole "
                       "input first); give a file instead, or use the age format"};
}

} // namespace velcli
