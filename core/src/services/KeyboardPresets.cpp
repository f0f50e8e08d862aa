/*
 * Holds the built-in keyboard layouts and looks them up by script. Positions run 0 to 46 in the
 * order of `keys`: 13 number-row keys, then 13, 11 and 10 keys on the letter rows. Position i
 * takes its key code from `macKeys` and its output from the i-th token of a layer. Each layer's
 * rows are separate string literals joined into one string. Lookups scan the three layouts in
 * order, so a script gets the first layout that has it.
 */
#include "services/KeyboardPresets.h"

namespace keyboard_presets {

// Number row, then the three letter rows of a US keyboard.
const char* const keys = "`1234567890-=QWERTYUIOP[]\\ASDFGHJKL;'ZXCVBNM,./";

// macOS virtual key codes, the codes the key handling works in on every platform.
const std::array<int, kKeyCount> macKeys = {
    50, 18, 19, 20, 21, 23, 22, 26, 28, 25, 29, 27, 24, 12, 13, 14, 15, 17, 16, 32, 34, 31, 35, 33,
    30, 42, 0,  1,  2,  3,  5,  4,  38, 40, 37, 41, 39, 6,  7,  8,  9,  11, 45, 46, 43, 47, 44};

// Layers are written row by row like the keys above; "=" inserts text, "@" enters a code.
const std::array<Layout, kLayoutCount> layouts = {{
    {"xinjiang", desktop_core::Script::arabic, "新疆习惯键位", "Xinjiang Kazakh",
     "Шыңжаң төте пернетақтасы",
     "=` =1 =2 =3 =4 =5 =6 =7 =8 =9 =0 =- == "
     "=ج =ۋ =ٴ =ر =ت =ي =ۇ =ڭ =و =پ =« =» =| "
     "=ھ =س =د =ا =ە =ى =ق =ك =ل =؛ =” "
     "=ز =ش =ع =ۆ =ب =ن =م =، =. =؟",
     "=~ =! =@ =# =$ =% =^ =& =* =( =) =_ =+ "
     "=⑦ =⑧ =⑨ =⑩ =× =÷ =ٴۇ =ٴى =ٴو =№ =] =[ =\\ "
     "=ٴا =⑤ =⑥ =ف =گ =ح =چ =ۆ =لا =: =“ "
     "=① =② =③ =④ =… =‘ =’ => =< =/"},
    {"kazakhstan-cyrillic", desktop_core::Script::cyrillic, "哈萨克斯坦西里尔文（Windows）",
     "Kazakhstan Cyrillic (Windows)", "Қазақстанның Windows кирилл пернетақтасы",
     "=( =\" @ae @i @ng @gh =, =. @ue @uu @q @oe @h "
     "@yi @ts @u @k @e @n @g @sh @shch @z @x @~b =\\ "
     "@f @y @v @a @p @r @o @l @d @j @eh "
     "@ya @ch @s @m @ii @t @~s @b @yu =№",
     "=) =! @AE @I @NG @GH =; =: @UE @UU @Q @OE @H "
     "@YI @TS @U @K @E @N @G @SH @SHCH @Z @X @~B =/ "
     "@F @Y @V @A @P @R @O @L @D @J @EH "
     "@YA @CH @S @M @II @T @~S @B @YU =?"},
    {"kazakhstan-latin-2021", desktop_core::Script::latin, "哈萨克斯坦拉丁文（2021 草案）",
     "Kazakhstan Latin (2021 draft)", "Қазақстанның латын пернетақтасы (2021 жоба)",
     "=` =1 =2 =3 =4 =5 =6 =7 =8 =9 =0 =- == "
     "@q =w @e @r @t @y @u @i @o @p @oe =ŋ @ue "
     "@a @s @d @f @g @h @j @k @l @sh @ii "
     "@z =x =c @v @b @n @m @gh @uu @ae",
     "=± =! =@ =# =$ =% =^ =& =* =( =) =_ =+ "
     "@Q =W @E @R @T @Y @U @I @O @P @OE =Ŋ @UE "
     "@A @S @D @F @G @H @J @K @L @SH =İ "
     "@Z =X =C @V @B @N @M @GH @UU @AE"},
}};

// Returns nullptr for a script that no layout uses; Layer and Name pass that result on.
const Layout* ForScript(desktop_core::Script script) {
  for (const Layout& layout : layouts) {
    if (layout.script == script) return &layout;
  }
  return nullptr;
}

// Gives nothing for a script without a layout; otherwise it returns one of the layout's two stored
// layer strings as they are.
const char* Layer(desktop_core::Script script, bool shifted) {
  const Layout* layout = ForScript(script);
  if (layout == nullptr) return nullptr;
  return shifted ? layout->shifted : layout->normal;
}

const char* Name(desktop_core::Script script, NameLanguage language) {
  const Layout* layout = ForScript(script);
  if (layout == nullptr) return nullptr;
  // Any language not matched above, English included, falls through to the English name.
  switch (language) {
    case NameLanguage::chinese:
      return layout->chineseName;
    case NameLanguage::kazakh:
      return layout->kazakhName;
    case NameLanguage::english:
      break;
  }
  return layout->englishName;
}

std::optional<int> MacKey(std::size_t position) {
  // A position past the last key gives nothing rather than reading beyond the table.
  if (position >= kKeyCount) return std::nullopt;
  return macKeys[position];
}

}  // namespace keyboard_presets
