// The property-list reader on raw bytes (XML or binary).
#include "FuzzSupport.h"
#include "engine/resources/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch();
    const eng::Value v = eng::parsePropertyList(reinterpret_cast<const char*>(data), size, "fuzz input");
    // The writer takes what the reader gives.
    (void)eng::propertyListXml(v);
    fuzz::endInput();
    return 0;
}
