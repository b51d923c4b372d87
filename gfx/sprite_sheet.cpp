#include "gfx/sprite_sheet.h"

void initSheetTable() {}
