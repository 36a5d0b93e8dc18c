// String encryption: the stream routines over memory streams, wrapped in Base64.
#include "cipher/LbBlockStream.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbstring.h"

namespace {

// Leaves the position at 0, because the routines read from the input's current position.
void WriteText(TMemoryStream& stream, const std::string& text) {
    stream.WriteBytes(text.data(), text.size());
    stream.SetPosition(0);
}

// Takes every byte of the stream whatever its position, including any zero bytes.
std::string TextOf(TMemoryStream& stream) {
    return {reinterpret_cast<const char*>(stream.Memory()),
            static_cast<std::size_t>(stream.Size())};
}

} // namespace

// Passes the bytes through unchanged, with no Base64 step on either side.
std::string RunOnString(const std::string& input, const TStreamRoutine& routine) {
    TMemoryStream source;
    WriteText(source, input);
    TMemoryStream result;
    routine(source, result);
    return TextOf(result);
}

// The two directions mirror each other. Encrypting runs the routine and then Base64-encodes its
// output. Decrypting decodes the Base64 first and then runs the routine on the bytes it gives.
std::string CipherString(const std::string& input, bool encrypt, const TStreamRoutine& routine) {
    TMemoryStream source;
    WriteText(source, input);
    TMemoryStream middle;
    TMemoryStream result;
    if (encrypt) {
        routine(source, middle);
        // Rewound because the routine left middle positioned at its end, and the encoder reads
        // from the position.
        middle.SetPosition(0);
        LbEncodeBase64(middle, result);
    } else {
        // The input here is Base64 text, so the decoded bytes in middle are the ones the routine
        // deciphers.
        LbDecodeBase64(source, middle);
        middle.SetPosition(0);
        routine(middle, result);
    }
    return TextOf(result);
}

// The key is captured by reference, which holds for the whole CipherString call.
std::string BFEncryptStringEx(const std::string& input, const TKey128& key, bool encrypt) {
    return CipherString(input, encrypt,
                        [&](TStream& in, TStream& out) { BFEncryptStream(in, out, key, encrypt); });
}

std::string BFEncryptStringCBCEx(const std::string& input, const TKey128& key, bool encrypt) {
    return CipherString(input, encrypt, [&](TStream& in, TStream& out) {
        BFEncryptStreamCBC(in, out, key, encrypt);
    });
}

std::string DESEncryptStringEx(const std::string& input, const TKey64& key, bool encrypt) {
    return CipherString(input, encrypt, [&](TStream& in, TStream& out) {
        DESEncryptStream(in, out, key, encrypt);
    });
}

std::string DESEncryptStringCBCEx(const std::string& input, const TKey64& key, bool encrypt) {
    return CipherString(input, encrypt, [&](TStream& in, TStream& out) {
        DESEncryptStreamCBC(in, out, key, encrypt);
    });
}

std::string TripleDESEncryptStringEx(const std::string& input, const TKey128& key, bool encrypt) {
    return CipherString(input, encrypt, [&](TStream& in, TStream& out) {
        TripleDESEncryptStream(in, out, key, encrypt);
    });
}

std::string TripleDESEncryptStringCBCEx(const std::string& input, const TKey128& key,
                                        bool encrypt) {
    return CipherString(input, encrypt, [&](TStream& in, TStream& out) {
        TripleDESEncryptStreamCBC(in, out, key, encrypt);
    });
}

std::string RDLEncryptStringEx(const std::string& input, const void* key, int32_t keySize,
                               bool encrypt) {
    return CipherString(input, encrypt, [&](TStream& in, TStream& out) {
        RDLEncryptStream(in, out, key, keySize, encrypt);
    });
}

std::string RDLEncryptStringCBCEx(const std::string& input, const void* key, int32_t keySize,
                                  bool encrypt) {
    return CipherString(input, encrypt, [&](TStream& in, TStream& out) {
        RDLEncryptStreamCBC(in, out, key, keySize, encrypt);
    });
}

// Each output-parameter form assigns the result of its Ex counterpart, replacing whatever output
// held before.
void BFEncryptString(const std::string& input, std::string& output, const TKey128& key,
                     bool encrypt) {
    output = BFEncryptStringEx(input, key, encrypt);
}

void BFEncryptStringCBC(const std::string& input, std::string& output, const TKey128& key,
                        bool encrypt) {
    output = BFEncryptStringCBCEx(input, key, encrypt);
}

void DESEncryptString(const std::string& input, std::string& output, const TKey64& key,
                      bool encrypt) {
    output = DESEncryptStringEx(input, key, encrypt);
}

void DESEncryptStringCBC(const std::string& input, std::string& output, const TKey64& key,
                         bool encrypt) {
    output = DESEncryptStringCBCEx(input, key, encrypt);
}

void TripleDESEncryptString(const std::string& input, std::string& output, const TKey128& key,
                            bool encrypt) {
    output = TripleDESEncryptStringEx(input, key, encrypt);
}

void TripleDESEncryptStringCBC(const std::string& input, std::string& output, const TKey128& key,
                               bool encrypt) {
    output = TripleDESEncryptStringCBCEx(input, key, encrypt);
}

void RDLEncryptString(const std::string& input, std::string& output, const void* key,
                      int32_t keySize, bool encrypt) {
    output = RDLEncryptStringEx(input, key, keySize, encrypt);
}

void RDLEncryptStringCBC(const std::string& input, std::string& output, const void* key,
                         int32_t keySize, bool encrypt) {
    output = RDLEncryptStringCBCEx(input, key, keySize, encrypt);
}
