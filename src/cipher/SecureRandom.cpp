#include "cipher/SecureRandom.h"

#include <QRandomGenerator>

namespace vesk {

void FillSecureRandom(std::span<uint8_t> out) {
    // The system generator reads getrandom(2) on Linux and the platform's equivalent elsewhere.
    QRandomGenerator* rng = QRandomGenerator::system();
    size_t i = 0;
    while (i < out.size()) {
        quint32 word = rng->generate();
        for (int k = 0; k < 4 && i < out.size(); ++k, word >>= 8)
            out[i++] = static_cast<uint8_t>(word);
    }
}

} // namespace vesk
