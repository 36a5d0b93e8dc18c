/*
 * Every TLbHash hashing operation throws EAbstractError unless a subclass such as TLbDigestHash
 * overrides it. Version returns the library's version constant.
 */
#include "cipher/Lbclass.h"

#include "cipher/Lbconst.h"

std::string TLBBaseComponent::Version() const {
    return sLbVersion;
}

void TLbHash::HashBuffer(const void*, uint32_t) {
    throw EAbstractError();
}
void TLbHash::HashFile(const std::string&) {
    throw EAbstractError();
}
void TLbHash::HashStream(TStream&) {
    throw EAbstractError();
}
void TLbHash::HashString(const std::string&) {
    throw EAbstractError();
}
