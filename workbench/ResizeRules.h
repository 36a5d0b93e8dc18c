#pragma once

// The fixed heights on the Symmetric page (tool panel 65, option panel 51, splitter 4, progress
// group 36) and on the Asymmetric page (option panel 89 instead of 51).
inline constexpr int kSymmetricFixedHeights = 65 + 51 + 4 + 36;
inline constexpr int kAsymmetricFixedHeights = 65 + 89 + 4 + 36;

// The plain-text group takes half of what the fixed parts leave, truncated toward zero.
constexpr int PlainTextHeight(int pageHeight, int fixedHeights) {
    return (pageHeight - fixedHeights) / 2;
}

// A passphrase edit reaches to 8 pixels before its panel's right edge.
constexpr int PassphraseWidth(int panelWidth, int editLeft) {
    return panelWidth - editLeft - 8;
}
