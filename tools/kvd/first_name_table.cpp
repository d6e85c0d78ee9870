// First names by language and sex, with their frequencies (see name_tables.h).
#include "tools/kvd/name_tables.h"

namespace kvd::tables {

namespace {

// The tables are laid out by hand, a few entries a line.
// clang-format off

constexpr Weighted kEnglishMale[] = {
    {"James", 3318}, {"John", 3271}, {"Robert", 3143}, {"Michael", 2629}, {"William", 2451},
    {"David", 2363}, {"Richard", 1703}, {"Charles", 1523}, {"Joseph", 1404}, {"Thomas", 1380},
    {"Christopher", 1035}, {"Daniel", 974}, {"Paul", 948}, {"Mark", 938}, {"Donald", 931},
    {"George", 927}, {"Kenneth", 826}, {"Steven", 780}, {"Edward", 779}, {"Brian", 736},
    {"Ronald", 725}, {"Anthony", 721}, {"Kevin", 671}, {"Jason", 660}, {"Matthew", 657},
    {"Gary", 650}, {"Timothy", 640}, {"Larry", 598}, {"Jeffrey", 591}, {"Frank", 581},
    {"Scott", 546}, {"Eric", 544}, {"Stephen", 540}, {"Andrew", 537}, {"Raymond", 488},
    {"Gregory", 441}, {"Joshua", 435}, {"Jerry", 432}, {"Dennis", 415}, {"Walter", 399},
    {"Patrick", 389}, {"Peter", 381}, {"Harold", 371}, {"Douglas", 367}, {"Henry", 365},
    {"Carl", 346}, {"Arthur", 335}, {"Ryan", 328}, {"Roger", 322}, {"Joe", 321},
    {"Jack", 315}, {"Albert", 314}, {"Jonathan", 313}, {"Justin", 311}, {"Terry", 311},
    {"Gerald", 309}, {"Keith", 308}, {"Samuel", 306}, {"Willie", 302}, {"Ralph", 282},
    {"Lawrence", 282}, {"Nicholas", 275}, {"Roy", 273}, {"Benjamin", 270}, {"Bruce", 263},
    {"Brandon", 260}, {"Adam", 259}, {"Harry", 251}, {"Fred", 251}, {"Wayne", 249},
    {"Billy", 248}, {"Steve", 246}, {"Louis", 243}, {"Jeremy", 242}, {"Aaron", 240},
    {"Randy", 232}, {"Howard", 230}, {"Eugene", 230}, {"Russell", 224}, {"Bobby", 223},
    {"Victor", 222}, {"Martin", 216}, {"Ernest", 215}, {"Phillip", 213}, {"Todd", 213},
    {"Jesse", 209}, {"Craig", 206}, {"Alan", 204}, {"Shawn", 200}, {"Sean", 197},
    {"Philip", 197}, {"Chris", 194}, {"Johnny", 193}, {"Earl", 193}, {"Jimmy", 191},
    {"Nathan", 185}, {"Travis", 165}, {"Jacob", 162}, {"Kyle", 160}, {"Bradley", 159},
    {"André", 12}, {"D'Andre", 10}, {"De'Shawn", 8}, {"Billy-Ray", 2},
};

// The frequencies run from 2629 for Mary down to 3 for Mary-Elizabeth. Spellings of one name are
// entries of their own (Catherine 373, Katherine 313, Kathryn 234), each with its own weight. The
// last row adds accented and hyphenated names, which together weigh only 68, so they turn up
// rarely beside the others.
constexpr Weighted kEnglishFemale[] = {
    {"Mary", 2629}, {"Patricia", 1073}, {"Linda", 1035}, {"Barbara", 980}, {"Elizabeth", 937},
    {"Jennifer", 932}, {"Maria", 828}, {"Susan", 794}, {"Margaret", 768}, {"Dorothy", 727},
    {"Lisa", 704}, {"Nancy", 669}, {"Karen", 667}, {"Betty", 666}, {"Helen", 663},
    {"Sandra", 629}, {"Donna", 583}, {"Carol", 565}, {"Ruth", 562}, {"Sharon", 522},
    {"Michelle", 519}, {"Laura", 510}, {"Sarah", 508}, {"Kimberly", 504}, {"Deborah", 494},
    {"Jessica", 490}, {"Shirley", 482}, {"Cynthia", 469}, {"Angela", 468}, {"Melissa", 462},
    {"Brenda", 455}, {"Amy", 451}, {"Anna", 440}, {"Rebecca", 430}, {"Virginia", 430},
    {"Kathleen", 424}, {"Pamela", 416}, {"Martha", 412}, {"Debra", 408}, {"Amanda", 404},
    {"Stephanie", 400}, {"Carolyn", 385}, {"Christine", 382}, {"Marie", 379}, {"Janet", 379},
    {"Catherine", 373}, {"Frances", 370}, {"Ann", 364}, {"Joyce", 364}, {"Diane", 359},
    {"Alice", 357}, {"Julie", 348}, {"Heather", 337}, {"Teresa", 336}, {"Doris", 335},
    {"Gloria", 335}, {"Evelyn", 322}, {"Jean", 315}, {"Cheryl", 315}, {"Mildred", 313},
    {"Katherine", 313}, {"Joan", 299}, {"Ashley", 293}, {"Judith", 290}, {"Rose", 275},
    {"Janice", 271}, {"Kelly", 270}, {"Nicole", 269}, {"Judy", 269}, {"Christina", 266},
    {"Kathy", 265}, {"Theresa", 265}, {"Beverly", 264}, {"Denise", 264}, {"Tammy", 259},
    {"Irene", 252}, {"Jane", 250}, {"Lori", 248}, {"Rachel", 242}, {"Marilyn", 241},
    {"Andrea", 236}, {"Kathryn", 234}, {"Louise", 229}, {"Sara", 229}, {"Anne", 228},
    {"Jacqueline", 228}, {"Wanda", 226}, {"Bonnie", 223}, {"Julia", 223}, {"Ruby", 221},
    {"Lois", 220}, {"Tina", 219}, {"Phyllis", 218}, {"Norma", 218}, {"Paula", 217},
    {"Diana", 216}, {"Annie", 216}, {"Lillian", 211}, {"Emily", 208}, {"Robin", 203},
    {"Renée", 30}, {"Zoë", 20}, {"Chloé", 10}, {"Mary-Kate", 5}, {"Mary-Elizabeth", 3},
};

// The scale is this table's own, with the most frequent name at 1000; the weights add up to 11220,
// so José has a share of about 8.9 percent. The double names at the end are separate entries
// containing a blank: José Luis (300) takes nothing from José (1000). They also break the falling
// order, so the last entry is not the rarest.
constexpr Weighted kSpanishMale[] = {
    {"José", 1000}, {"Juan", 850}, {"Luis", 700}, {"Carlos", 650}, {"Jesús", 550},
    {"Miguel", 540}, {"Francisco", 500}, {"Antonio", 480}, {"Alejandro", 450}, {"Jorge", 420},
    {"Pedro", 380}, {"Manuel", 370}, {"Ricardo", 330}, {"Fernando", 320}, {"Javier", 310},
    {"Roberto", 300}, {"Rafael", 280}, {"Eduardo", 270}, {"Sergio", 260}, {"Raúl", 250},
    {"Arturo", 230}, {"Andrés", 220}, {"Héctor", 210}, {"Óscar", 200}, {"Rubén", 180},
    {"Ramón", 170}, {"Martín", 160}, {"Joaquín", 140}, {"José Luis", 300}, {"Juan Carlos", 200},
};

// María weighs 1000 of 7820 in all, about 12.8 percent; with María José (250) and María de Jesús
// (60) the names that begin with it come to 1310. A name here can hold more than one blank, so a
// first name must not be taken for a single word.
constexpr Weighted kSpanishFemale[] = {
    {"María", 1000}, {"Guadalupe", 600}, {"Juana", 450}, {"Margarita", 400}, {"Verónica", 380},
    {"Rosa", 360}, {"Leticia", 340}, {"Elizabeth", 320}, {"Patricia", 310}, {"Gabriela", 300},
    {"Alejandra", 290}, {"Adriana", 280}, {"Silvia", 270}, {"Laura", 260}, {"Ana", 250},
    {"Martha", 240}, {"Claudia", 230}, {"Sofía", 220}, {"Lucía", 200}, {"Mónica", 190},
    {"Beatriz", 180}, {"Inés", 150}, {"Ximena", 120}, {"Itzel", 80}, {"María José", 250},
    {"Ana Lucía", 90}, {"María de Jesús", 60},
};

// Double names are joined by a hyphen here, not by a blank as in the Spanish tables. The four that
// begin with Jean- weigh 550 together, beside 1000 for Jean alone.
constexpr Weighted kFrenchMale[] = {
    {"Jean", 1000}, {"Pierre", 700}, {"Michel", 650}, {"André", 550}, {"Philippe", 520},
    {"René", 450}, {"Louis", 440}, {"Alain", 430}, {"Jacques", 420}, {"Bernard", 400},
    {"Marcel", 380}, {"Daniel", 360}, {"Roger", 340}, {"Robert", 330}, {"Paul", 320},
    {"Claude", 310}, {"Christian", 300}, {"Henri", 290}, {"Georges", 280}, {"Nicolas", 270},
    {"François", 260}, {"Patrick", 250}, {"Gérard", 240}, {"Christophe", 230}, {"Joseph", 220},
    {"Jean-Pierre", 210}, {"Jean-Luc", 160}, {"Jean-Claude", 150}, {"Éric", 140}, {"Frédéric", 130},
    {"Sébastien", 120}, {"Jérôme", 110}, {"Stéphane", 110}, {"Thierry", 100}, {"Hervé", 90},
    {"Benoît", 80}, {"Noël", 60}, {"Loïc", 50}, {"Gaël", 40}, {"Jean-Christophe", 30},
};

// Accents follow the language, so the same name may differ between tables: Zoé and Inès here, Zoë
// in the English table and Inés in the Spanish one. Chloé is spelled alike in both but weighs 130
// here and 10 in the English table, on another scale.
constexpr Weighted kFrenchFemale[] = {
    {"Marie", 1000}, {"Jeanne", 600}, {"Françoise", 550}, {"Monique", 500}, {"Catherine", 480},
    {"Nathalie", 460}, {"Isabelle", 440}, {"Jacqueline", 420}, {"Anne", 400}, {"Sylvie", 380},
    {"Martine", 360}, {"Madeleine", 340}, {"Nicole", 320}, {"Suzanne", 300}, {"Hélène", 280},
    {"Christine", 270}, {"Marguerite", 260}, {"Denise", 250}, {"Louise", 240}, {"Christiane", 230},
    {"Yvonne", 220}, {"Valérie", 210}, {"Sophie", 200}, {"Chantal", 190}, {"Émilie", 170},
    {"Céline", 160}, {"Aurélie", 150}, {"Mélanie", 140}, {"Chloé", 130}, {"Léa", 120},
    {"Zoé", 90}, {"Anaïs", 80}, {"Inès", 80}, {"Gaëlle", 60}, {"Marie-Claire", 70},
    {"Anne-Sophie", 60}, {"Marie-Thérèse", 40},
};

// The weights add up to 13980, so Peter, at 1000, has a share of about 7 percent. The order is
// only roughly by weight: Jens (240) comes after Björn (150), so a search for a frequent name
// cannot stop at the first small number.
constexpr Weighted kGermanMale[] = {
    {"Peter", 1000}, {"Michael", 950}, {"Thomas", 900}, {"Andreas", 850}, {"Wolfgang", 800},
    {"Klaus", 700}, {"Jürgen", 680}, {"Günter", 600}, {"Stefan", 580}, {"Christian", 560},
    {"Uwe", 500}, {"Werner", 480}, {"Horst", 460}, {"Frank", 440}, {"Dieter", 420},
    {"Manfred", 400}, {"Gerhard", 380}, {"Hans", 370}, {"Bernd", 360}, {"Torsten", 300},
    {"Jörg", 290}, {"Matthias", 280}, {"Ralf", 270}, {"Sven", 250}, {"Lukas", 220},
    {"Jonas", 200}, {"Björn", 150}, {"Jens", 240}, {"Hans-Peter", 180}, {"Karl-Heinz", 170},
};

// The rarest entry, Käthe, has 60 of 13130, or about 0.5 percent. Adding a name or changing a
// weight shifts the share of every other name in the table, since the total is not fixed.
constexpr Weighted kGermanFemale[] = {
    {"Ursula", 1000}, {"Maria", 900}, {"Monika", 850}, {"Petra", 800}, {"Elisabeth", 750},
    {"Sabine", 700}, {"Renate", 650}, {"Helga", 600}, {"Karin", 580}, {"Brigitte", 560},
    {"Ingrid", 540}, {"Erika", 520}, {"Andrea", 500}, {"Gisela", 480}, {"Claudia", 460},
    {"Susanne", 440}, {"Gabriele", 420}, {"Christa", 400}, {"Christine", 380}, {"Hildegard", 360},
    {"Anna", 300}, {"Lena", 200}, {"Jutta", 250}, {"Bärbel", 150}, {"Käthe", 60},
    {"Anne-Marie", 80}, {"Hannelore", 200},
};

// In UTF-8 a letter such as Å or ö takes two bytes: Åke is three letters but four bytes. Code that
// cuts or measures these names by bytes can split a letter or count too many.
constexpr Weighted kSwedishMale[] = {
    {"Lars", 1000}, {"Mikael", 950}, {"Anders", 920}, {"Johan", 900}, {"Erik", 880},
    {"Per", 800}, {"Karl", 780}, {"Peter", 700}, {"Jan", 680}, {"Thomas", 650},
    {"Daniel", 600}, {"Fredrik", 580}, {"Hans", 560}, {"Bengt", 500}, {"Sven", 480},
    {"Björn", 400}, {"Nils", 380}, {"Magnus", 360}, {"Mats", 340}, {"Göran", 320},
    {"Åke", 250}, {"Jörgen", 200}, {"Olof", 180},
};

// This table has 18 entries and the male one 23, so an index that fits one need not fit the other.
// The weights add up to 9610, which gives Maria about 10.4 percent.
constexpr Weighted kSwedishFemale[] = {
    {"Maria", 1000}, {"Elisabeth", 950}, {"Anna", 900}, {"Kristina", 800}, {"Margareta", 780},
    {"Eva", 760}, {"Karin", 700}, {"Birgitta", 680}, {"Marie", 600}, {"Ingrid", 550},
    {"Sofia", 500}, {"Linnéa", 300}, {"Åsa", 280}, {"Märta", 120}, {"Malin", 260},
    {"Ulla", 240}, {"Britt-Marie", 100}, {"Ann-Christin", 90},
};

// The key by which origins share tables: nine origins come down to five languages, each with one
// male and one female table.
enum class Language { English, Spanish, French, German, Swedish };

// Both lookups below go through this mapping, so an origin gets its male and female names from the
// same language. The switch has no default, which lets a compiler that checks enum switches warn
// when an origin is added without a case.
Language LanguageOf(Origin origin) {
  switch (origin) {
    case Origin::Hispanic: return Language::Spanish;
    // Quebecois shares the French tables, while Canadian is grouped with the English ones below.
    case Origin::Quebecois:
    case Origin::French: return Language::French;
    case Origin::German: return Language::German;
    case Origin::Swedish: return Language::Swedish;
    case Origin::American:
    case Origin::British:
    case Origin::Irish:
    case Origin::Canadian: return Language::English;
  }
  // Reached only by a value that is none of the origins listed above; it gets English names
  // instead of running off the end of the function, which would be undefined behaviour.
  return Language::English;
}

// clang-format on

}  // namespace

// Origin::Irish, for example, maps to English and yields kEnglishMale. The span takes its length
// from the array, so a table can grow without a count to update here. It points into constant data
// that lasts as long as the program, so callers may keep it and free nothing.
std::span<const Weighted> MaleFirstNames(Origin origin) {
  switch (LanguageOf(origin)) {
    case Language::English: return kEnglishMale;
    case Language::Spanish: return kSpanishMale;
    case Language::French: return kFrenchMale;
    case Language::German: return kGermanMale;
    case Language::Swedish: return kSwedishMale;
  }
  // The five languages have all returned by now; this gives the function a result on every path.
  return kEnglishMale;
}

// Must be kept in step with MaleFirstNames: a language added to only one of the two switches would
// get English names from the other. For Origin::Quebecois the pair is kFrenchMale and
// kFrenchFemale.
std::span<const Weighted> FemaleFirstNames(Origin origin) {
  switch (LanguageOf(origin)) {
    case Language::English: return kEnglishFemale;
    case Language::Spanish: return kSpanishFemale;
    case Language::French: return kFrenchFemale;
    case Language::German: return kGermanFemale;
    case Language::Swedish: return kSwedishFemale;
  }
  // The same English fallback as for male names, so that the two stay a matching pair.
  return kEnglishFemale;
}

}  // namespace kvd::tables
