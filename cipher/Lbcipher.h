#pragma once

// The cipher unit: digests, passphrase keys and the block ciphers, each in its own header.
#include "cipher/LbBlowfish.h"
#include "cipher/LbDES.h"
#include "cipher/LbDigests.h"
#include "cipher/LbKeys.h"
#include "cipher/LbRijndael.h"
