// Countries, their cities (regions, postcode patterns, people) and streets (see
// name_tables.h). People are in thousands.
#include "tools/kvd/name_tables.h"

namespace kvd::tables {

namespace {

// The tables are laid out by hand, a few entries a line.
// clang-format off

using O = Origin;

// A city's position is the index that ties its name, region and pattern together in the generator,
// so inserting or moving a row can change the people a seed gives. "100##" fixes three digits and
// draws two, giving 10000 to 10099. Española and Cañon City have no placeholder, so their
// postcodes never vary.
constexpr City kUnitedStates[] = {
    {"New York", "NY", "100##", 8336, O::American}, {"Los Angeles", "CA", "900##", 3979, O::American},
    {"Chicago", "IL", "606##", 2693, O::American}, {"Houston", "TX", "770##", 2320, O::American},
    {"Phoenix", "AZ", "850##", 1680, O::American}, {"Philadelphia", "PA", "191##", 1584, O::American},
    {"San Antonio", "TX", "782##", 1547, O::American}, {"San Diego", "CA", "921##", 1423, O::American},
    {"Dallas", "TX", "752##", 1343, O::American}, {"San Jose", "CA", "951##", 1021, O::American},
    {"Austin", "TX", "787##", 978, O::American}, {"Jacksonville", "FL", "322##", 911, O::American},
    {"Fort Worth", "TX", "761##", 909, O::American}, {"Columbus", "OH", "432##", 898, O::American},
    {"Charlotte", "NC", "282##", 885, O::American}, {"San Francisco", "CA", "941##", 881, O::American},
    {"Indianapolis", "IN", "462##", 876, O::American}, {"Seattle", "WA", "981##", 753, O::American},
    {"Denver", "CO", "802##", 727, O::American}, {"Washington", "DC", "200##", 705, O::American},
    {"Boston", "MA", "021##", 692, O::American}, {"El Paso", "TX", "799##", 681, O::American},
    {"Nashville", "TN", "372##", 670, O::American}, {"Detroit", "MI", "482##", 670, O::American},
    {"Oklahoma City", "OK", "731##", 655, O::American}, {"Portland", "OR", "972##", 654, O::American},
    {"Las Vegas", "NV", "891##", 651, O::American}, {"Memphis", "TN", "381##", 651, O::American},
    {"Louisville", "KY", "402##", 617, O::American}, {"Baltimore", "MD", "212##", 593, O::American},
    {"Milwaukee", "WI", "532##", 590, O::American}, {"Albuquerque", "NM", "871##", 560, O::American},
    {"Tucson", "AZ", "857##", 548, O::American}, {"Fresno", "CA", "937##", 531, O::American},
    {"Sacramento", "CA", "958##", 513, O::American}, {"Kansas City", "MO", "641##", 495, O::American},
    {"Atlanta", "GA", "303##", 506, O::American}, {"Miami", "FL", "331##", 467, O::American},
    {"Raleigh", "NC", "276##", 474, O::American}, {"Omaha", "NE", "681##", 478, O::American},
    {"Minneapolis", "MN", "554##", 429, O::American}, {"New Orleans", "LA", "701##", 390, O::American},
    {"Cleveland", "OH", "441##", 381, O::American}, {"Pittsburgh", "PA", "152##", 302, O::American},
    {"St. Louis", "MO", "631##", 300, O::American}, {"Cincinnati", "OH", "452##", 303, O::American},
    {"Honolulu", "HI", "968##", 345, O::American}, {"Anchorage", "AK", "995##", 288, O::American},
    {"Salt Lake City", "UT", "841##", 200, O::American}, {"Boise", "ID", "837##", 228, O::American},
    {"Des Moines", "IA", "503##", 214, O::American}, {"Winston-Salem", "NC", "271##", 247, O::American},
    {"Wilkes-Barre", "PA", "187##", 41, O::American}, {"Coeur d'Alene", "ID", "838##", 52, O::American},
    {"Española", "NM", "87532", 10, O::American}, {"Cañon City", "CO", "81212", 17, O::American},
};

// The one table with mixed origins: Quebecois cities get Quebecois names and the French streets,
// the others Canadian names and the English streets. Style and highest house number still come
// from the country, so an address in Laval reads "12 rue Pasteur".
constexpr City kCanada[] = {
    {"Toronto", "ON", "M#@ #@#", 2731, O::Canadian}, {"Montréal", "QC", "H#@ #@#", 1705, O::Quebecois},
    {"Calgary", "AB", "T#@ #@#", 1239, O::Canadian}, {"Ottawa", "ON", "K#@ #@#", 934, O::Canadian},
    {"Edmonton", "AB", "T#@ #@#", 933, O::Canadian}, {"Mississauga", "ON", "L#@ #@#", 722, O::Canadian},
    {"Winnipeg", "MB", "R#@ #@#", 705, O::Canadian}, {"Vancouver", "BC", "V#@ #@#", 631, O::Canadian},
    {"Québec", "QC", "G#@ #@#", 532, O::Quebecois}, {"Hamilton", "ON", "L#@ #@#", 537, O::Canadian},
    {"Halifax", "NS", "B#@ #@#", 403, O::Canadian}, {"Laval", "QC", "H#@ #@#", 422, O::Quebecois},
    {"Gatineau", "QC", "J#@ #@#", 276, O::Quebecois}, {"Trois-Rivières", "QC", "G#@ #@#", 134, O::Quebecois},
    {"Saint-Jérôme", "QC", "J#@ #@#", 78, O::Quebecois}, {"St. John's", "NL", "A#@ #@#", 108, O::Canadian},
};

// London holds 8900 of the 15394 in this table, so about 58% of the British addresses are there.
// "PE30 #@@" keeps the 30 and draws only the last three characters, while London's "@# #@@" draws
// even the first letter.
constexpr City kUnitedKingdom[] = {
    {"London", "Greater London", "@# #@@", 8900, O::British}, {"Birmingham", "West Midlands", "B## #@@", 1141, O::British},
    {"Manchester", "Greater Manchester", "M## #@@", 553, O::British}, {"Leeds", "West Yorkshire", "LS# #@@", 793, O::British},
    {"Glasgow", "Glasgow City", "G## #@@", 633, O::British}, {"Liverpool", "Merseyside", "L## #@@", 498, O::British},
    {"Sheffield", "South Yorkshire", "S## #@@", 584, O::British}, {"Bristol", "Bristol", "BS# #@@", 463, O::British},
    {"Edinburgh", "City of Edinburgh", "EH# #@@", 524, O::British}, {"Cardiff", "Cardiff", "CF## #@@", 364, O::British},
    {"Newcastle upon Tyne", "Tyne and Wear", "NE# #@@", 300, O::British}, {"Stoke-on-Trent", "Staffordshire", "ST# #@@", 256, O::British},
    {"Belfast", "County Antrim", "BT# #@@", 343, O::British}, {"King's Lynn", "Norfolk", "PE30 #@@", 42, O::British},
};

// Digits and letters in a pattern are copied as they stand, so "T12 @###" gives codes like "T12
// K482". Dublin also varies its third character, from D00 to D09.
constexpr City kIreland[] = {
    {"Dublin", "County Dublin", "D0# @###", 1173, O::Irish}, {"Cork", "County Cork", "T12 @###", 210, O::Irish},
    {"Limerick", "County Limerick", "V94 @###", 94, O::Irish}, {"Galway", "County Galway", "H91 @###", 80, O::Irish},
    {"Waterford", "County Waterford", "X91 @###", 53, O::Irish}, {"Dún Laoghaire", "County Dublin", "A96 @###", 26, O::Irish},
};

// Postcodes are text, so the leading zero of "04###" survives. The fixed part ranges from one
// digit (Berlin, 10000 to 19999) to three (Lüneburg, 21300 to 21399).
constexpr City kGermany[] = {
    {"Berlin", "Berlin", "1####", 3645, O::German}, {"Hamburg", "Hamburg", "2####", 1841, O::German},
    {"München", "Bayern", "80###", 1472, O::German}, {"Köln", "Nordrhein-Westfalen", "50###", 1086, O::German},
    {"Frankfurt am Main", "Hessen", "60###", 753, O::German}, {"Stuttgart", "Baden-Württemberg", "70###", 635, O::German},
    {"Düsseldorf", "Nordrhein-Westfalen", "40###", 619, O::German}, {"Leipzig", "Sachsen", "04###", 587, O::German},
    {"Dortmund", "Nordrhein-Westfalen", "44###", 588, O::German}, {"Essen", "Nordrhein-Westfalen", "45###", 583, O::German},
    {"Bremen", "Bremen", "28###", 567, O::German}, {"Dresden", "Sachsen", "01###", 556, O::German},
    {"Hannover", "Niedersachsen", "30###", 536, O::German}, {"Nürnberg", "Bayern", "90###", 518, O::German},
    {"Kiel", "Schleswig-Holstein", "24###", 246, O::German}, {"Lüneburg", "Niedersachsen", "213##", 75, O::German},
};

// Lengths count after the conversion to Windows-1252: "Auvergne-Rhône-Alpes" is 21 bytes in UTF-8
// but exactly 20 afterwards, which just fits the field.
constexpr City kFrance[] = {
    {"Paris", "Île-de-France", "750##", 2161, O::French}, {"Marseille", "Région Sud", "130##", 861, O::French},
    {"Lyon", "Auvergne-Rhône-Alpes", "6900#", 513, O::French}, {"Toulouse", "Occitanie", "31###", 479, O::French},
    {"Nice", "Région Sud", "06###", 342, O::French}, {"Nantes", "Pays de la Loire", "44###", 309, O::French},
    {"Strasbourg", "Grand Est", "67###", 280, O::French}, {"Montpellier", "Occitanie", "340##", 285, O::French},
    {"Bordeaux", "Nouvelle-Aquitaine", "33###", 254, O::French}, {"Lille", "Hauts-de-France", "59###", 232, O::French},
    {"Rennes", "Bretagne", "35###", 216, O::French}, {"Saint-Étienne", "Auvergne-Rhône-Alpes", "42###", 172, O::French},
    {"Le Havre", "Normandie", "766##", 170, O::French}, {"Aix-en-Provence", "Région Sud", "13###", 143, O::French},
    {"Orléans", "Centre-Val de Loire", "45###", 116, O::French}, {"Nîmes", "Occitanie", "30###", 151, O::French},
};

// Ciudad de México has 9209 of the 22991 here, about 40% of the Mexican addresses. These cities
// are the only ones that use the Spanish streets, because those of the United States are all
// marked American.
constexpr City kMexico[] = {
    {"Ciudad de México", "CDMX", "0####", 9209, O::Hispanic}, {"Guadalajara", "Jalisco", "44###", 1385, O::Hispanic},
    {"Monterrey", "Nuevo León", "64###", 1142, O::Hispanic}, {"Puebla", "Puebla", "72###", 1692, O::Hispanic},
    {"Tijuana", "Baja California", "22###", 1922, O::Hispanic}, {"León", "Guanajuato", "37###", 1721, O::Hispanic},
    {"Juárez", "Chihuahua", "32###", 1512, O::Hispanic}, {"Zapopan", "Jalisco", "45###", 1476, O::Hispanic},
    {"Mérida", "Yucatán", "97###", 995, O::Hispanic}, {"Querétaro", "Querétaro", "76###", 1049, O::Hispanic},
    {"Cancún", "Quintana Roo", "775##", 888, O::Hispanic},
};

// The space in a pattern is copied like any other plain character: "41# ##" becomes, say, "413
// 07".
constexpr City kSweden[] = {
    {"Stockholm", "Stockholms län", "1## ##", 975, O::Swedish}, {"Göteborg", "Västra Götaland", "41# ##", 583, O::Swedish},
    {"Malmö", "Skåne", "21# ##", 347, O::Swedish}, {"Uppsala", "Uppsala län", "75# ##", 233, O::Swedish},
    {"Västerås", "Västmanland", "72# ##", 127, O::Swedish}, {"Örebro", "Örebro län", "70# ##", 126, O::Swedish},
    {"Linköping", "Östergötland", "58# ##", 115, O::Swedish}, {"Helsingborg", "Skåne", "25# ##", 113, O::Swedish},
    {"Jönköping", "Jönköpings län", "55# ##", 98, O::Swedish}, {"Umeå", "Västerbotten", "90# ##", 90, O::Swedish},
};

// Shared by American, British, Irish and Canadian cities, so "O'Connell St" can also turn up in
// Boston. The longest names have 13 characters, which leaves room for the five-digit numbers of
// the United States: "12345 Washington St" has 19. The weights add up to 1310, so Main St gets
// about 7.6% of the draws.
constexpr Weighted kEnglishStreets[] = {
    {"Main St", 100}, {"Oak St", 60}, {"Pine St", 55}, {"Maple Ave", 55}, {"Cedar St", 50},
    {"Elm St", 50}, {"Washington St", 45}, {"Lake St", 40}, {"Hill St", 40}, {"Park Ave", 45},
    {"Walnut St", 35}, {"Spring St", 35}, {"North St", 30}, {"Ridge Rd", 30}, {"Church St", 35},
    {"Willow Ln", 30}, {"Mill Rd", 30}, {"Sunset Blvd", 25}, {"Jackson St", 25}, {"Cherry Ln", 25},
    {"Highland Ave", 25}, {"Jefferson St", 25}, {"Lincoln Ave", 30}, {"Madison Ave", 25}, {"Meadow Dr", 25},
    {"River Rd", 30}, {"Forest Dr", 25}, {"Chestnut St", 25}, {"Center St", 30}, {"Franklin St", 25},
    {"Broad St", 20}, {"Market St", 25}, {"High St", 40}, {"King St", 25}, {"Queen St", 20},
    {"Victoria Rd", 20}, {"Station Rd", 25}, {"St. Mary's Rd", 10}, {"O'Connell St", 5}, {"Church Lane", 15},
};

// The longest name, "Friedrichstraße", has 15 characters once ß is a single byte, so
// "Friedrichstraße 199" fits with one to spare.
constexpr Weighted kGermanStreets[] = {
    {"Hauptstraße", 100}, {"Schulstraße", 70}, {"Gartenstraße", 65}, {"Bahnhofstraße", 65}, {"Dorfstraße", 60},
    {"Bergstraße", 55}, {"Birkenweg", 50}, {"Lindenstraße", 50}, {"Kirchstraße", 50}, {"Waldstraße", 45},
    {"Ringstraße", 40}, {"Schillerstraße", 40}, {"Goethestraße", 40}, {"Jahnstraße", 35}, {"Wiesenweg", 35},
    {"Mühlenweg", 30}, {"Am Markt", 25}, {"Königsallee", 10}, {"Friedrichstraße", 20}, {"Rosenweg", 30},
};

// Serves France and the Quebecois cities of Canada. "rue Sainte-Catherine" fills all 20
// characters, so Address() finds no room for a number and writes the street alone; its weight of 2
// in 592 keeps that rare. "chemin des Vignes" has room for two digits, so house 1234 becomes "12
// chemin des Vignes".
constexpr Weighted kFrenchStreets[] = {
    {"rue de la Paix", 40}, {"rue Victor Hugo", 60}, {"rue Pasteur", 55}, {"rue du Moulin", 45},
    {"av. Jean Jaurès", 50}, {"rue de l'Église", 60}, {"rue Gambetta", 45}, {"place du Marché", 30},
    {"rue des Écoles", 40}, {"bd Voltaire", 25}, {"rue Nationale", 35}, {"allée des Pins", 25},
    {"rue de Paris", 40}, {"chemin des Vignes", 20}, {"rue Saint-Denis", 20}, {"rue Sainte-Catherine", 2},
};

// Mexican house numbers go up to 3999, and "Av. Universidad 3999" has exactly 20 characters. A
// longer street name with such a number, or a fifth digit here, would make Address() drop digits.
constexpr Weighted kSpanishStreets[] = {
    {"Av. Juárez", 60}, {"Calle Hidalgo", 70}, {"Av. Reforma", 40}, {"Calle Morelos", 60},
    {"Av. Insurgentes", 40}, {"Calle 5 de Mayo", 40}, {"Calle Zaragoza", 45}, {"Av. Revolución", 40},
    {"Calle Allende", 45}, {"Calle Madero", 45}, {"Av. Universidad", 30}, {"Calle Guerrero", 35},
};

// The longest names have 14 characters and Swedish house numbers at most two digits, so no number
// is cut.
constexpr Weighted kSwedishStreets[] = {
    {"Storgatan", 100}, {"Kungsgatan", 70}, {"Drottninggatan", 50}, {"Skolgatan", 60}, {"Kyrkogatan", 55},
    {"Järnvägsgatan", 45}, {"Trädgårdsgatan", 45}, {"Ringvägen", 40}, {"Sjövägen", 30}, {"Björkvägen", 35},
    {"Parkvägen", 35}, {"Åsgatan", 15},
};

// The weights add up to 1000, so they read as tenths of a percent: 700 gives the United States 70%
// of the records, 15 gives Sweden 1.5%. Where the last column is 0, next() makes no draw for the
// second origin and the origin before it has no effect. The 16 gives that share of people in the
// United States Hispanic names, though their streets still come from the English list.
constexpr Country kCountries[] = {
    {"United States", 700, kUnitedStates, AddressStyle::NumberFirst, 19999, O::Hispanic, 16},
    {"Canada", 70, kCanada, AddressStyle::NumberFirst, 9999, O::Canadian, 0},
    {"United Kingdom", 60, kUnitedKingdom, AddressStyle::NumberFirst, 299, O::British, 0},
    {"Ireland", 15, kIreland, AddressStyle::NumberFirst, 199, O::Irish, 0},
    {"Germany", 50, kGermany, AddressStyle::NumberLast, 199, O::German, 0},
    {"France", 40, kFrance, AddressStyle::NumberFirst, 199, O::French, 0},
    {"Mexico", 50, kMexico, AddressStyle::NumberLast, 3999, O::Hispanic, 0},
    {"Sweden", 15, kSweden, AddressStyle::NumberLast, 99, O::Swedish, 0},
};

// clang-format on

}  // namespace

// The generator asks for every origin's list while it builds its tables, and later picks by the
// origin of the city, not of the person.
std::span<const Weighted> Streets(Origin origin) {
  // There is no default case, so a compiler with switch warnings on points out an origin added
  // without a street list.
  switch (origin) {
    case O::Hispanic: return kSpanishStreets;
    case O::Quebecois:
    case O::French: return kFrenchStreets;
    case O::German: return kGermanStreets;
    case O::Swedish: return kSwedishStreets;
    case O::American:
    case O::British:
    case O::Irish:
    case O::Canadian: return kEnglishStreets;
  }
  // Reached only for a value that is not one of the enumerators.
  return kEnglishStreets;
}

// The array is static, so the pointers the generator keeps to its rows stay valid for the whole
// run.
std::span<const Country> Countries() { return kCountries; }

}  // namespace kvd::tables
