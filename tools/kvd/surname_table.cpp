// Surnames by origin, with their frequencies (see name_tables.h).
#include "tools/kvd/name_tables.h"

namespace kvd::tables {

namespace {

// The tables are laid out by hand, a few entries a line.
// clang-format off

// United States, without the Hispanic surnames (those are the Hispanic table's).
constexpr Weighted kAmerican[] = {
    {"Smith", 828}, {"Johnson", 655}, {"Williams", 551}, {"Brown", 487}, {"Jones", 477},
    {"Miller", 386}, {"Davis", 379}, {"Wilson", 271}, {"Anderson", 268}, {"Thomas", 262},
    {"Taylor", 260}, {"Moore", 244}, {"Jackson", 241}, {"Martin", 238}, {"Lee", 232},
    {"Thompson", 230}, {"White", 230}, {"Harris", 213}, {"Clark", 190}, {"Lewis", 185},
    {"Robinson", 184}, {"Walker", 181}, {"Young", 164}, {"Allen", 160}, {"King", 160},
    {"Wright", 159}, {"Scott", 149}, {"Nguyen", 145}, {"Hill", 145}, {"Green", 145},
    {"Adams", 143}, {"Nelson", 141}, {"Baker", 140}, {"Hall", 136}, {"Campbell", 132},
    {"Mitchell", 131}, {"Carter", 125}, {"Roberts", 125}, {"Phillips", 116}, {"Evans", 115},
    {"Turner", 114}, {"Parker", 107}, {"Collins", 105}, {"Edwards", 105}, {"Stewart", 104},
    {"Morris", 102}, {"Murphy", 101}, {"Cook", 100}, {"Rogers", 99}, {"Morgan", 91},
    {"Cooper", 90}, {"Peterson", 90}, {"Bailey", 89}, {"Reed", 88}, {"Kelly", 87},
    {"Howard", 87}, {"Kim", 84}, {"Cox", 82}, {"Ward", 82}, {"Richardson", 81},
    {"Watson", 80}, {"Brooks", 80}, {"Wood", 79}, {"James", 79}, {"Bennett", 78},
    {"Gray", 77}, {"Hughes", 75}, {"Price", 74}, {"Myers", 73}, {"Long", 73},
    {"Foster", 73}, {"Sanders", 72}, {"Ross", 72}, {"Powell", 70}, {"Sullivan", 69},
    {"Russell", 69}, {"Jenkins", 68}, {"Perry", 68}, {"Butler", 68}, {"Barnes", 67},
    {"Fisher", 67}, {"Henderson", 66}, {"Coleman", 66}, {"Simmons", 63}, {"Patterson", 63},
    {"Jordan", 62}, {"Reynolds", 62}, {"Hamilton", 61}, {"Graham", 60}, {"Wallace", 59},
    {"Cole", 59}, {"West", 58}, {"Stevens", 57}, {"Tran", 56}, {"Murray", 56},
    {"Ford", 56}, {"Marshall", 55}, {"Owens", 55}, {"McDonald", 55}, {"Harrison", 54},
    {"Ellis", 54}, {"Gibson", 54}, {"Wells", 53}, {"Patel", 53}, {"Freeman", 52},
    {"Webb", 52}, {"Hunt", 51}, {"Palmer", 49}, {"Wagner", 49}, {"Snyder", 48},
    {"Black", 48}, {"Mason", 48}, {"Schmidt", 47}, {"Hoffman", 44}, {"Olson", 43},
    {"Meyer", 41}, {"Larson", 38}, {"Schultz", 32}, {"McCarthy", 17}, {"Weiss", 15},
    {"O'Brien", 13}, {"Kowalski", 12}, {"O'Connor", 11}, {"Novak", 8}, {"O'Neill", 7},
    {"O'Donnell", 6}, {"Van Dyke", 4}, {"D'Angelo", 3}, {"DeLuca", 3}, {"St. John", 3},
    {"Featherstonehaugh", 1},
};

// Mexico and the Hispanic people of the United States.
constexpr Weighted kHispanic[] = {
    {"Hernández", 394}, {"García", 380}, {"Martínez", 320}, {"López", 290}, {"González", 282},
    {"Pérez", 231}, {"Rodríguez", 338}, {"Sánchez", 210}, {"Ramírez", 188}, {"Cruz", 120},
    {"Flores", 145}, {"Gómez", 118}, {"Morales", 113}, {"Vázquez", 104}, {"Reyes", 102},
    {"Jiménez", 98}, {"Torres", 146}, {"Díaz", 100}, {"Gutiérrez", 93}, {"Ruiz", 90},
    {"Mendoza", 88}, {"Aguilar", 85}, {"Ortiz", 84}, {"Moreno", 82}, {"Castillo", 78},
    {"Romero", 76}, {"Álvarez", 74}, {"Méndez", 70}, {"Chávez", 69}, {"Rivera", 136},
    {"Juárez", 60}, {"Ramos", 66}, {"Domínguez", 58}, {"Herrera", 64}, {"Medina", 62},
    {"Castro", 60}, {"Vargas", 57}, {"Guzmán", 55}, {"Velázquez", 50}, {"Muñoz", 56},
    {"Rojas", 45}, {"Contreras", 44}, {"Salazar", 43}, {"Luna", 42}, {"Ortega", 42},
    {"Santiago", 40}, {"Guerrero", 40}, {"Estrada", 38}, {"Bautista", 30}, {"Cortés", 32},
    {"Soto", 35}, {"Alvarado", 34}, {"Espinoza", 33}, {"Lara", 30}, {"Ávila", 28},
    {"Ríos", 28}, {"Cervantes", 26}, {"Silva", 30}, {"Delgado", 29}, {"Vega", 28},
    {"Márquez", 25}, {"Sandoval", 25}, {"Fernández", 27}, {"León", 24}, {"Carrillo", 22},
    {"Mejía", 22}, {"Solís", 20}, {"Núñez", 21}, {"Rosas", 18}, {"Valdez", 20},
    {"Ibarra", 18}, {"Campos", 18}, {"Peña", 19}, {"Navarro", 17}, {"Maldonado", 17},
    {"De la Cruz", 15}, {"De León", 10}, {"Del Río", 6}, {"Ruiz-Esparza", 2},
};

// Weights count only relative to their own table, so they need not add up to a round number. These
// total 13641, which gives Smith, at 1150, about 8.4% of the draws, and Featherstonehaugh, at 1,
// one draw in 13641 on average. Changing one weight or adding a name therefore shifts the share of
// all the others slightly. The entries run from frequent to rare for the reader's sake; a
// WeightedPicker sums them in whatever order they stand.
constexpr Weighted kBritish[] = {
    {"Smith", 1150}, {"Jones", 800}, {"Williams", 560}, {"Taylor", 490}, {"Brown", 470},
    {"Davies", 430}, {"Evans", 340}, {"Wilson", 320}, {"Thomas", 300}, {"Johnson", 290},
    {"Roberts", 290}, {"Robinson", 260}, {"Thompson", 250}, {"Wright", 250}, {"Walker", 240},
    {"White", 230}, {"Edwards", 220}, {"Hughes", 220}, {"Green", 210}, {"Hall", 210},
    {"Lewis", 200}, {"Harris", 200}, {"Clarke", 200}, {"Patel", 190}, {"Jackson", 190},
    {"Wood", 180}, {"Turner", 170}, {"Martin", 170}, {"Cooper", 160}, {"Hill", 160},
    {"Ward", 160}, {"Morris", 160}, {"Moore", 150}, {"Clark", 150}, {"Lee", 150},
    {"King", 150}, {"Baker", 150}, {"Harrison", 140}, {"Morgan", 140}, {"Allen", 140},
    {"James", 130}, {"Scott", 130}, {"Phillips", 130}, {"Watson", 130}, {"Davis", 120},
    {"Parker", 120}, {"Price", 120}, {"Bennett", 120}, {"Young", 115}, {"Griffiths", 115},
    {"Mitchell", 110}, {"Kelly", 110}, {"Cook", 110}, {"Carter", 110}, {"Richardson", 105},
    {"Bailey", 100}, {"Collins", 100}, {"Bell", 100}, {"Shaw", 100}, {"Murphy", 95},
    {"Khan", 95}, {"Singh", 90}, {"Ali", 85}, {"Campbell", 85}, {"Lloyd", 70},
    {"Macdonald", 60}, {"Fitzgerald", 30}, {"D'Souza", 8}, {"Smith-Jones", 3}, {"Lloyd-Jones", 3},
    {"Bowes-Lyon", 1}, {"Featherstonehaugh", 1},
};

// The total is 17535, so Smith's 800 means about 4.6% here, while its 700 in the Canadian table
// means about 8%: weights must not be compared or copied between tables without rescaling. A
// picker over this table gives tickets 0 to 1299 to Murphy and 1300 to 2299 to Kelly. The last two
// entries bring in accented letters and blanks inside a name, and at 25 together they turn up
// about once in 700 draws.
constexpr Weighted kIrish[] = {
    {"Murphy", 1300}, {"Kelly", 1000}, {"O'Sullivan", 900}, {"Walsh", 850}, {"Smith", 800},
    {"O'Brien", 780}, {"Byrne", 760}, {"Ryan", 740}, {"O'Connor", 720}, {"O'Neill", 700},
    {"O'Reilly", 620}, {"Doyle", 600}, {"McCarthy", 580}, {"Gallagher", 560}, {"O'Doherty", 540},
    {"Kennedy", 520}, {"Lynch", 500}, {"Murray", 480}, {"Quinn", 460}, {"Moore", 440},
    {"McLoughlin", 420}, {"O'Carroll", 400}, {"Connolly", 390}, {"Daly", 380}, {"O'Connell", 370},
    {"Wilson", 360}, {"Dunne", 350}, {"Brennan", 340}, {"Burke", 330}, {"Collins", 320},
    {"Ó Súilleabháin", 20}, {"Mac Giolla Phádraig", 5},
};

// French surnames are mostly left to the Quebecois table, so a caller that wants a mixed
// population has to choose between the two origins before drawing a name. Martin stands in both,
// with 420 of 8765 here and 210 of 14932 there. MacDonald has a capital D, unlike Macdonald in the
// British table, and the two are different texts to any comparison that respects case.
constexpr Weighted kCanadian[] = {
    {"Smith", 700}, {"Brown", 500}, {"Martin", 420}, {"Wilson", 400}, {"MacDonald", 380},
    {"Johnson", 360}, {"Taylor", 350}, {"Campbell", 320}, {"Anderson", 300}, {"Lee", 300},
    {"Jones", 290}, {"White", 280}, {"Williams", 280}, {"Miller", 270}, {"Thompson", 270},
    {"Young", 240}, {"Scott", 230}, {"Stewart", 220}, {"Reid", 210}, {"Moore", 200},
    {"King", 190}, {"Robinson", 190}, {"Murphy", 180}, {"Wong", 180}, {"Clark", 170},
    {"Johnston", 170}, {"Ross", 160}, {"Walker", 160}, {"Li", 150}, {"Chen", 150},
    {"Singh", 150}, {"Nguyen", 120}, {"Patel", 110}, {"MacLeod", 100}, {"O'Neill", 40},
    {"O'Reilly", 25},
};

// Accented letters are written as UTF-8 and converted when a WeightedPicker is built, so this
// source file has to stay UTF-8. Names shared with the French table, such as Gauthier, Girard and
// Fournier, carry their own weights here. The weights total 14932: Tremblay, at 1000, is about
// 6.7% of the draws, and the double name Lévesque-Tremblay, at 2, comes once in 7466 on average.
constexpr Weighted kQuebecois[] = {
    {"Tremblay", 1000}, {"Gagnon", 800}, {"Roy", 700}, {"Côté", 650}, {"Bouchard", 600},
    {"Gauthier", 550}, {"Morin", 520}, {"Lavoie", 500}, {"Fortin", 480}, {"Gagné", 460},
    {"Ouellet", 440}, {"Pelletier", 430}, {"Bélanger", 420}, {"Lévesque", 410}, {"Bergeron", 400},
    {"Leblanc", 390}, {"Paquette", 380}, {"Girard", 370}, {"Simard", 360}, {"Boucher", 350},
    {"Caron", 340}, {"Beaulieu", 330}, {"Cloutier", 320}, {"Dubé", 310}, {"Poirier", 300},
    {"Fournier", 290}, {"Lapointe", 280}, {"Leclerc", 270}, {"Lefebvre", 260}, {"Poulin", 250},
    {"Thibault", 240}, {"St-Pierre", 230}, {"Nadeau", 220}, {"Martin", 210}, {"Landry", 200},
    {"Hébert", 190}, {"Bédard", 180}, {"Desjardins", 170}, {"St-Onge", 90}, {"D'Amour", 40},
    {"Lévesque-Tremblay", 2},
};

// Spelling variants are separate entries, each with its own weight: Meyer 350, Meier 155, Maier
// 145 and Mayer 125 together make 775 of 10893, about 7% of the draws. Umlauts and ß each take two
// bytes in UTF-8 but one in Windows-1252, so Weiß shrinks from five bytes to four and
// Müller-Lüdenscheidt from 21 to 19. Compare field lengths with the converted size, not with the
// literal's.
constexpr Weighted kGerman[] = {
    {"Müller", 1000}, {"Schmidt", 700}, {"Schneider", 450}, {"Fischer", 400}, {"Weber", 360},
    {"Meyer", 350}, {"Wagner", 330}, {"Becker", 300}, {"Schulz", 290}, {"Hoffmann", 280},
    {"Schäfer", 260}, {"Koch", 250}, {"Bauer", 250}, {"Richter", 240}, {"Klein", 240},
    {"Wolf", 230}, {"Schröder", 220}, {"Neumann", 210}, {"Schwarz", 200}, {"Zimmermann", 200},
    {"Braun", 190}, {"Krüger", 185}, {"Hofmann", 180}, {"Hartmann", 175}, {"Lange", 170},
    {"Schmitt", 170}, {"Werner", 165}, {"Schmitz", 160}, {"Krause", 160}, {"Meier", 155},
    {"Lehmann", 150}, {"Schmid", 150}, {"Schulze", 145}, {"Maier", 145}, {"Köhler", 140},
    {"Herrmann", 135}, {"König", 130}, {"Walter", 125}, {"Mayer", 125}, {"Huber", 120},
    {"Kaiser", 115}, {"Fuchs", 115}, {"Peters", 110}, {"Lang", 110}, {"Scholz", 105},
    {"Möller", 105}, {"Weiß", 100}, {"Jung", 100}, {"Hahn", 95}, {"Schubert", 95},
    {"von Bülow", 5}, {"Müller-Lüdenscheidt", 2}, {"Schulze-Delitzsch", 1},
};

// Muller has no umlaut here, so it is a different text from the German table's Müller. Every
// letter used has a Windows-1252 form, and additions should too: WeightedPicker does not ask how
// many characters were replaced, so a name with any other letter would be drawn with a "?" in it.
// The weights total 12461, and de La Fontaine, which starts in lower case, has 2 of them, about
// one draw in 6230.
constexpr Weighted kFrench[] = {
    {"Martin", 1000}, {"Bernard", 520}, {"Thomas", 450}, {"Petit", 440}, {"Robert", 430},
    {"Richard", 420}, {"Durand", 400}, {"Dubois", 390}, {"Moreau", 370}, {"Laurent", 360},
    {"Simon", 350}, {"Michel", 340}, {"Lefèvre", 330}, {"Leroy", 320}, {"Roux", 310},
    {"David", 300}, {"Bertrand", 290}, {"Morel", 280}, {"Fournier", 270}, {"Girard", 260},
    {"Bonnet", 250}, {"Dupont", 245}, {"Lambert", 240}, {"Fontaine", 235}, {"Rousseau", 230},
    {"Vincent", 225}, {"Muller", 220}, {"Lefebvre", 215}, {"Faure", 210}, {"André", 205},
    {"Mercier", 200}, {"Blanc", 195}, {"Guérin", 190}, {"Boyer", 185}, {"Garnier", 180},
    {"Chevalier", 175}, {"François", 170}, {"Legrand", 165}, {"Gauthier", 160}, {"Clément", 150},
    {"Noël", 120}, {"Rivière", 100}, {"Gérard", 100}, {"Lemaître", 80}, {"Ménard", 70},
    {"Le Gall", 60}, {"Étienne", 40}, {"D'Arcy", 8}, {"Saint-Martin", 6}, {"de La Fontaine", 2},
};

// Jonsson (420) and Jönsson (230) differ only in the umlaut and are drawn as two names, so
// stripping accents would merge them. Åberg, Öberg and Åström start with a letter outside ASCII;
// with 150 of the total 12510 they make up about 12 draws in 1000, enough to show up in even a
// modest set of generated records.
constexpr Weighted kSwedish[] = {
    {"Andersson", 1000}, {"Johansson", 990}, {"Karlsson", 900}, {"Nilsson", 800}, {"Eriksson", 780},
    {"Larsson", 720}, {"Olsson", 690}, {"Persson", 650}, {"Svensson", 640}, {"Gustafsson", 550},
    {"Pettersson", 500}, {"Jonsson", 420}, {"Jansson", 320}, {"Hansson", 290}, {"Bengtsson", 250},
    {"Jönsson", 230}, {"Lindberg", 190}, {"Jakobsson", 185}, {"Magnusson", 180}, {"Lindström", 170},
    {"Olofsson", 165}, {"Lindqvist", 160}, {"Lindgren", 155}, {"Berg", 150}, {"Axelsson", 145},
    {"Bergström", 140}, {"Lundberg", 135}, {"Lind", 130}, {"Lundgren", 125}, {"Sjöberg", 100},
    {"Håkansson", 90}, {"Björk", 85}, {"Nyström", 80}, {"Löfgren", 70}, {"Söderberg", 70},
    {"Mårtensson", 60}, {"Åberg", 55}, {"Öberg", 50}, {"Åström", 45}, {"Ström", 45},
};

// clang-format on

}  // namespace

// The span points into the constexpr arrays above, which have static storage, so it stays valid
// for the whole run and the caller frees nothing. Its length comes from the array type, so a table
// can grow without any count to update. Each table must keep a total weight above 0, or
// WeightedPicker cannot draw from it.
std::span<const Weighted> Surnames(Origin origin) {
  // There is no default label, so compilers that check switches over enums can warn when an origin
  // has no case.
  switch (origin) {
    case Origin::American: return kAmerican;
    case Origin::Hispanic: return kHispanic;
    case Origin::British: return kBritish;
    case Origin::Irish: return kIrish;
    case Origin::Canadian: return kCanadian;
    case Origin::Quebecois: return kQuebecois;
    case Origin::German: return kGerman;
    case Origin::French: return kFrench;
    case Origin::Swedish: return kSwedish;
  }
  // Reached only for a value that none of the cases names; such an origin quietly gets the
  // American names.
  return kAmerican;
}

}  // namespace kvd::tables
