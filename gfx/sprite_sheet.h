// Sprite-sheet table: bitmap-font atlases described by text files.
#pragma once

// Start-up initialiser of the sheet table (runs before main, after the sound
// system). The table starts empty.
void initSheetTable();
