#pragma once

// The Symmetric page's option panel: the designed 51, and a row under its controls for the
// method's description and the passphrase's strength.
inline constexpr int kSymmetricOptionHeight = 51 + 30;
// The fixed heights on the Symmetric page (tool panel 65, option panel, splitter 4, progress
// group 36) and on the Asymmetric page (option panel 89 instead).
inline constexpr int kSymmetricFixedHeights = 65 + kSymmetricOptionHeight + 4 + 36;
inline constexpr int kAsymmetricFixedHeights = 65 + 89 + 4 + 36;

// The plain-text group takes half of what the fixed parts leave, truncated toward zero.
constexpr int PlainTextHeight(int pageHeight, int fixedHeights) {
    return (pageHeight - fixedHeights) / 2;
}

// A passphrase edit reaches to 8 pixels before its panel's right edge.
constexpr int PassphraseWidth(int panelWidth, int editLeft) {
    return panelWidth - editLeft - 8;
}
