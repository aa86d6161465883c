#include "presets/ResourceFile.h"

// The product's public key: exponent and 2048-bit modulus in hexadecimal.
// Its private half is not kept with the sources; the product never signs.
const juce::String resourcePublicKey =
    "10001,c5bc55ffa0a5a7df6b21d2f57140f3a2bebabfda319604eba546708d9a"
    "bf53a2290a9025b16e7b3a7bda237a1585f9a15ddf89e8f8ad2366612c91ab2b"
    "5f53c0de4d20f750339258284778491a36813fe6aa2a80919548319dc27212f9"
    "1864c2c30cc87e6fa22fba6612c70ab095ff75baf03ec64df3f9e4cd06013488"
    "0dde67bd9e4a5f39f5536ee068c0ec435e44a03b40a1e3c7452fa8a81c33f377"
    "602348f36dc0a534b7f037c375a6bd0d57840b52b159929df5abef6ff5382308"
    "eaf7e8b68755006655a6cbfc477d7bc66c1e4528b892e87454510adb25c87c02"
    "16b1a8fbbf36780d7ee11fcbe276c6e1c7710f8fd3234d45a5f52325ced755ab"
    "6b2b35";
