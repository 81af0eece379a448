#pragma once

// The three status lines over the picture, at column 20 of text rows 19 to
// 21: "Pallete:" with the palette location, "Header :" with the header,
// "Width  :" with the width, each number as a single ending the line.
// Once all three are printed, the display's title shows the three numbers
// as well ("zorvanik - FILE - Pallete 257, Header 960, Width 320"), and
// follows every line printed again.
void print_status_lines();

// The single lines that the key loop reprints after a palette move and a
// width change.
void print_palette_line();
void print_width_line();
