// libFuzzer target for the save decoders: any input must be decoded or rejected without a crash,
// sanitizer report, hang or large allocation, and a record that decodes must survive an
// encode/decode round trip unchanged. Built by fuzz/CMakeLists.txt, run by scripts/fuzz.
// With --make-seeds DIR (outside libFuzzer's own flags) it writes encoded sample records to DIR as
// the seed corpus instead.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/FuzzSeeds.h"
#include "src/persistence/SaveCodec.h"

using namespace KestTemplateNamespace;

namespace {

template <typename Record, typename Encode, typename Decode>
void CheckRoundTrip(const DecodeResult<Record>& decoded, Encode encode, Decode decode) {
    if (!decoded.Ok()) {
        if (decoded.error.empty()) {
            std::fprintf(stderr, "decode failed without an error text\n");
            std::abort();
        }
        return;
    }
    const DecodeResult<Record> again = decode(encode(*decoded.record));
    if (!again.Ok() || !(*again.record == *decoded.record)) {
        std::fprintf(stderr, "round trip changed the record: %s\n", again.error.c_str());
        std::abort();
    }
}

}  // namespace

void fuzz::MakeSeeds(const std::string& dir) {
    fuzz::WriteSeed(dir, "shop-fresh", EncodeShop({}));
    ShopSaveData shop;
    shop.coins = 5'000'000'000;
    shop.unlockedItems = {"hat", "cap", "帽子"};
    shop.equippedItems = {"cap"};
    shop.nextFreeUnlock = "boots";
    shop.nextFreeUnlockProgress = 3;
    fuzz::WriteSeed(dir, "shop-items", EncodeShop(shop));
    fuzz::WriteSeed(dir, "gallery-fresh", EncodeGallery({}));
    GallerySaveData gallery;
    gallery.passedLevels = {"level-1", "level-2"};
    gallery.highscores = {100, 85};
    gallery.activeLevelIndex = 2;
    gallery.activeLevelID = "level-3";
    gallery.checkpoint = 1;
    gallery.totalPlayedLevelCount = 7;
    fuzz::WriteSeed(dir, "gallery-progress", EncodeGallery(gallery));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    CheckRoundTrip(DecodeShop(input), EncodeShop, DecodeShop);
    CheckRoundTrip(DecodeGallery(input), EncodeGallery, DecodeGallery);
    std::string error;
    (void)DetectSaveKind(input, error);
    return 0;
}
