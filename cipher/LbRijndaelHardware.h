#pragma once

#include "cipher/LbRijndael.h"

// The block runs on the CPU's AES instructions. Call only when RDLHardwareSupported().
bool RDLHardwareSupported();
void EncryptRDLBlocksHardware(const TRDLContext& context, uint8_t* data, std::size_t blocks);
void EncryptRDLBlocksCBCHardware(const TRDLContext& context, TRDLBlock& chain, uint8_t* data,
                                 std::size_t blocks);
