// The pictures of the stock icons. Private to src/platform/res.
#pragma once

#include "platform/res/Resources.h"

namespace platform::res {

constexpr int kStockIconCount = 5;
// Their identifiers, in index order: IDI_APPLICATION, IDI_ERROR,
// IDI_QUESTION, IDI_WARNING, IDI_INFORMATION.
constexpr std::array<int, kStockIconCount> kStockIconIds = {32512, 32513, 32514, 32515, 32516};

// The picture of stock icon `index` (0 .. kStockIconCount - 1).
Icon StockIcon(int index);

} // namespace platform::res
