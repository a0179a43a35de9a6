/*
 * Generates a complete demo installation: settings, an enterprise directory, two report templates
 * and the statistical tables of three years, filled with invented figures. WriteDemoInstallation
 * is the entry: it draws a list of Enterprise records once, and the directory and the form tables
 * are then built from that same list, so an enterprise keeps its code, size and growth from table
 * to table. The figures come from Rng, which makes the order and number of draws part of the
 * output. PeriodOf settles the report year and month, and DemoFiles names the resulting files
 * without writing them.
 */
#include "commands/demo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string_view>
#include <vector>

#include "commands/demo_templates.h"
#include "dbf/dbf_writer.h"
#include "indicators/lookup.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/text.h"
#include "util/strings.h"

namespace commands {
namespace {

using namespace platform::literals;
namespace fs = std::filesystem;

// A small deterministic generator, so that one seed gives the same files everywhere.
class Rng {
 public:
  // The multiplier is odd and the arithmetic wraps modulo 2^64, so two different seeds cannot
  // start from the same state. Seed 0 is usable as well, because of the added constant.
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  // Steps the state by a fixed odd amount and returns a scrambled copy of it; the scrambling does
  // not feed back into the state. An odd step visits all 2^64 states before repeating. The
  // unsigned overflow is intended and well defined, so each compiler computes the same numbers.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The result
  // is at least 0 and always below 1, which the thresholds in Chance and MakeEnterprises rely on.
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // Both ends are included: Int(1, 6) can give 1 and 6. `hi` must not be below `lo`; with hi == lo
  // - 1 the divisor would be zero. One draw is used even when the range holds a single value.
  int Int(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<unsigned>(hi - lo + 1));
  }
  // Uses one draw whatever `p` is. Since Uniform stays below 1, a `p` of 0 never hits and a `p` of
  // 1 always does.
  bool Chance(double p) { return Uniform() < p; }
  // Returns a reference into the table, found by the draw modulo its length. Adding, removing or
  // moving an entry in a table therefore changes what an existing seed produces.
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Next() % N];
  }

 private:
  std::uint64_t state_;
};

// One place an enterprise can stand in. WriteDirectory puts the code into KOD_OKRUG, the city at
// the head of the address and the index into INDEX; the city goes through Cp866 first, while the
// index is plain digits and needs no conversion.
struct Region {
  int code;
  std::string_view city;
  std::string_view index;
};

// The first 34 enterprises take these in order, one each, and later ones draw at random.
// WriteDirectory has the length written out as 34 and 33, so a change of size here must be made
// there too. Code 1104 has to stay absent: it serves there as the code that matches no entry.
const std::array<Region, 34> kRegions = {{
    {1101, "г. Белгород"_wv, "308000"},       {1102, "г. Брянск"_wv, "241000"},
    {1103, "г. Владимир"_wv, "600000"},       {1107, "г. Кострома"_wv, "156000"},
    {1110, "г. Москва"_wv, "125009"},         {1111, "г. Подольск"_wv, "142100"},
    {1113, "г. Рязань"_wv, "390000"},         {1115, "г. Тамбов"_wv, "392000"},
    {1117, "г. Тула"_wv, "300041"},           {2206, "г. Санкт-Петербург"_wv, "190000"},
    {2207, "г. Гатчина"_wv, "188300"},        {3312, "г. Волгоград"_wv, "400066"},
    {3313, "г. Ростов-на-Дону"_wv, "344002"}, {4401, "г. Уфа"_wv, "450077"},
    {4402, "г. Йошкар-Ола"_wv, "424000"},     {4403, "г. Саранск"_wv, "430005"},
    {4404, "г. Казань"_wv, "420111"},         {4406, "г. Чебоксары"_wv, "428000"},
    {4407, "г. Киров"_wv, "610000"},          {4408, "г. Нижний Новгород"_wv, "603005"},
    {4409, "г. Оренбург"_wv, "460000"},       {4410, "г. Пенза"_wv, "440026"},
    {4411, "г. Пермь"_wv, "614000"},          {4412, "г. Самара"_wv, "443010"},
    {4413, "г. Саратов"_wv, "410012"},        {5501, "г. Курган"_wv, "640000"},
    {5502, "г. Екатеринбург"_wv, "620014"},   {5504, "г. Челябинск"_wv, "454091"},
    {6605, "г. Барнаул"_wv, "656038"},        {6606, "г. Красноярск"_wv, "660049"},
    {6608, "г. Кемерово"_wv, "650000"},       {6609, "г. Новосибирск"_wv, "630099"},
    {6611, "г. Томск"_wv, "634050"},          {7703, "г. Хабаровск"_wv, "680000"},
}};

const std::array<std::string_view, 12> kStreets = {
    "ул. Ленина"_wv,       "пр. Мира"_wv,          "ул. Заводская"_wv, "ш. Энтузиастов"_wv,
    "ул. Промышленная"_wv, "ул. Гагарина"_wv,      "ул. Кирова"_wv,    "пр. Победы"_wv,
    "ул. Советская"_wv,    "ул. Конструкторов"_wv, "ул. Ёлочная"_wv,   "ул. Октябрьская"_wv};

// Names for enterprises of activity 1; the others take theirs from kResearchNames. Names may
// repeat within a directory, as the enterprise is identified by its code.
const std::array<std::string_view, 20> kIndustryNames = {
    "Электроприбор"_wv, "Радиозавод"_wv,
    "Авиаагрегат"_wv,   "Машиностроительный завод"_wv,
    "Прогресс"_wv,      "Механический завод"_wv,
    "Точмаш"_wv,        "Оптический завод"_wv,
    "Химмаш"_wv,        "Станкозавод"_wv,
    "Электросигнал"_wv, "Завод Авангард"_wv,
    "Кристалл"_wv,      "Ёмкость"_wv,
    "Пластик"_wv,       "Сигнал"_wv,
    "Завод Энергия"_wv, "Агрегат"_wv,
    "Импульс"_wv,       "Полет"_wv};

const std::array<std::string_view, 16> kResearchNames = {"НИИ радиотехники"_wv,
                                                         "ЦНИИ материалов"_wv,
                                                         "ОКБ Вымпел"_wv,
                                                         "КБ точного машиностроения"_wv,
                                                         "НИИ Квант"_wv,
                                                         "Институт прикладной физики"_wv,
                                                         "НИИ измерительных систем"_wv,
                                                         "ЦКБ Рубин"_wv,
                                                         "НИИ Полюс"_wv,
                                                         "КБ приборостроения"_wv,
                                                         "НИИ Платан"_wv,
                                                         "ОКБ Факел"_wv,
                                                         "НИИ химических технологий"_wv,
                                                         "ЦНИИ Комета"_wv,
                                                         "НИИ Гранит"_wv,
                                                         "КБ Арсенал"_wv};

const std::array<std::string_view, 14> kSurnames = {
    "Иванов"_wv, "Петров"_wv,   "Смирнов"_wv, "Кузнецов"_wv, "Соколов"_wv,
    "Попов"_wv,  "Лебедев"_wv,  "Козлов"_wv,  "Новиков"_wv,  "Морозов"_wv,
    "Волков"_wv, "Алексеев"_wv, "Ёлкин"_wv,   "Григорьев"_wv};
const std::array<std::string_view, 10> kFirstNames = {
    "Сергей"_wv, "Андрей"_wv, "Владимир"_wv, "Николай"_wv, "Александр"_wv,
    "Юрий"_wv,   "Михаил"_wv, "Виктор"_wv,   "Олег"_wv,    "Игорь"_wv};
const std::array<std::string_view, 8> kPatronymics = {
    "Иванович"_wv, "Петрович"_wv,   "Сергеевич"_wv,  "Николаевич"_wv,
    "Юрьевич"_wv,  "Викторович"_wv, "Алексеевич"_wv, "Михайлович"_wv};
const std::array<std::string_view, 5> kPosts = {
    "Генеральный директор"_wv, "Директор"_wv, "Управляющий директор"_wv,
    "Генеральный конструктор"_wv, "Исполнительный директор"_wv};
const std::array<std::string_view, 6> kSpecProducts = {
    "радиолокационные станции"_wv,   "бортовая аппаратура связи"_wv,
    "агрегаты систем управления"_wv, "оптико-электронные приборы"_wv,
    "специальные материалы"_wv,      "средства навигации"_wv};
const std::array<std::string_view, 6> kCivilProducts = {
    "медицинская техника"_wv,          "бытовые приборы"_wv,
    "оборудование для ТЭК"_wv,         "приборы учета"_wv,
    "товары народного потребления"_wv, "станки с ЧПУ"_wv};
const std::array<std::string_view, 4> kDirectorates = {
    "Департамент радиоэлектроники"_wv, "Департамент авиации"_wv, "Департамент машиностроения"_wv,
    "Департамент химии"_wv};

// Legal forms, their abbreviation in the short name, and the codes outside the tables.
struct LegalForm {
  // Written to KOPF. The value 47 also decides whether GOS gets a drawn share or a plain 100.
  int kopf;
  std::string_view abbreviation;
};
// The order matters: the first nine enterprises take one form each, later ones draw among the
// first eight, and the last entry can come up again only where the enterprise's index is a
// multiple of 11.
const std::array<LegalForm, 9> kLegalForms = {{{41, "ФКП"_wv},
                                               {42, "ФГУП"_wv},
                                               {47, "ОАО"_wv},
                                               {65, "ООО"_wv},
                                               {67, "ЗАО"_wv},
                                               {40, "ГУП"_wv},
                                               {81, "ФГУ"_wv},
                                               {82, "ГК"_wv},
                                               {99, "АО"_wv}}};
// The first 13 enterprises take these in order. Later ones draw from positions 0 to 10, so the
// last two codes, 14 and 99, occur once each at most. A new code that should turn up at random
// belongs before them.
const std::array<int, 13> kOwnershipCodes = {11, 12, 13, 16, 17, 31, 32, 40, 41, 42, 43, 14, 99};

struct Enterprise {
  std::string code;
  // Decides which form the enterprise files: 1 goes into P1, any other value into NIOKR. 0 stands
  // for an enterprise outside the usual groups and is written to the directory as 5.
  int activity = 1;
  double scale = 0;          // monthly output, thousand roubles
  double growth = 1;         // this year against the year before
  double growth_before = 1;  // the year before against the one before it
  int staff = 0;
  double salary = 0;  // roubles a month
  // Applies to the report year only; MonthsOf takes `lag_previous` for the years before it.
  int lag = 0;        // months missing at the end of the report year
  int lag_previous = 0;
  // The NIOKR entry for earlier years, index 2, serves both of them, so an enterprise missing from
  // one is missing from the other.
  std::array<bool, 6> missing{};  // absent from a form: P1, NIOKR, NIOKR prev, P4, 3F, P3
  bool revises = false;           // reports revised figures of the month before
  bool exports = true;
  // Set only together with `exports`; WriteP1 then uses a share of 0.0004 of the output instead of
  // 2 to 25 percent.
  bool tiny_export = false;
  bool special = true;
  bool no_assets_turnover = false;
  bool rows_22_24_empty = false;
};

// The texts of this program part are held in Windows-1251, while the tables take the DOS code
// page. Each Cyrillic value has to pass through here once before SetText or SetMemo; codes and
// other digits can go in directly.
std::string Cp866(std::string_view text1251) { return util::WinToDos(text1251); }

// The first digit is 1 to 9, so the text keeps its full length when read as a number. Digits are
// drawn left to right, one draw each; `n` of 0 gives an empty string.
std::string Digits(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += static_cast<char>('0' + (i == 0 ? rng.Int(1, 9) : rng.Int(0, 9)));
  return s;
}

// The draws of a text made of several are each a statement of their own: the operands of
// one expression are evaluated in an order each compiler chooses, and a seed must give the
// same installation whatever built the program. They are drawn last part first, the order
// the installations of a seed have always had.
std::string PersonName(Rng& rng) {
  const std::string_view patronymic = rng.Pick(kPatronymics);
  const std::string_view first_name = rng.Pick(kFirstNames);
  const std::string_view surname = rng.Pick(kSurnames);
  return std::string(surname) + " " + std::string(first_name) + " " + std::string(patronymic);
}

// ---------------------------------------------------------------------------------------
// The enterprise directory.

std::vector<Enterprise> MakeEnterprises(Rng& rng, int count) {
  // Each enterprise takes its draws in the order of the statements below, and some are
  // conditional: the second draw for `lag` happens only when the first hits. A draw added or moved
  // here changes every enterprise after it, and the directory as well, since that continues with
  // the same generator.
  std::vector<Enterprise> list;
  for (int i = 0; i < count; ++i) {
    Enterprise e;
    e.code = DemoEnterpriseCode(i, count);
    double a = rng.Uniform();
    // One draw splits the enterprises into about 58 percent activity 1, 28 percent activity 2, 11
    // percent activity 8 and 3 percent activity 0. A draw of 0.9, for example, gives 8.
    e.activity = a < 0.58 ? 1 : a < 0.86 ? 2 : a < 0.97 ? 8 : 0;
    // Drawn evenly on a logarithmic scale, so small enterprises are as common as large ones in
    // proportion: half of them fall below about 34,640, the geometric mean of the two bounds, not
    // below the middle of the range.
    e.scale = std::exp(rng.Range(std::log(3000.0), std::log(400000.0)));
    e.growth = rng.Range(0.82, 1.35);
    // Taken from the growth, not from the generator, so every other value stays as it was.
    e.growth_before = 0.85 + 0.4 * (e.growth * 1000 - std::floor(e.growth * 1000));
    // Staff follows from output, with a floor of 40: a scale of 34,000 and a divisor of 100 give
    // 340 + 40 = 380 people.
    e.staff = static_cast<int>(e.scale / rng.Range(60, 160)) + 40;
    e.salary = rng.Range(18000, 72000);
    e.lag = rng.Chance(0.15) ? rng.Int(1, 2) : 0;
    e.lag_previous = rng.Chance(0.1) ? 1 : 0;
    for (auto& m : e.missing) m = rng.Chance(0.04);
    e.revises = rng.Chance(0.3);
    e.exports = rng.Chance(0.7);
    e.tiny_export = e.exports && rng.Chance(0.1);
    e.special = rng.Chance(0.85);
    e.no_assets_turnover = rng.Chance(0.04);
    e.rows_22_24_empty = rng.Chance(0.2);
    list.push_back(e);
  }
  return list;
}

bool WriteDirectory(const fs::path& base, Rng& rng, const std::vector<Enterprise>& list,
                    double updated, std::string* error) {
  // The four M fields hold memos, whose text goes to the .dbt file beside the table. Fields are
  // addressed by name below, so their order can change without touching the code that fills them.
  dbf::DbfWriter w(base,
                   {{"EKOD", 'C', 5},
                    {"NAME_SOKR2", 'C', 60},
                    {"INDEX", 'C', 6},
                    {"ADRES", 'C', 100},
                    {"ADR", 'C', 100},
                    {"DIR", 'C', 40},
                    {"WD", 'N', 2, 0},
                    {"GOS_SECTOR", 'C', 20},
                    {"KOPF", 'N', 2, 0},
                    {"KFS", 'N', 2, 0},
                    {"IS", 'N', 1, 0},
                    {"NUMB_IN_IS", 'C', 8},
                    {"KOD_OKRUG", 'N', 4, 0},
                    {"VEGAKOM", 'C', 1},
                    {"LADORS", 'C', 1},
                    {"OKPO", 'C', 8},
                    {"MOB", 'C', 1},
                    {"PRIM", 'M', 10},
                    {"SP_PROD", 'M', 10},
                    {"GR_PROD", 'M', 10},
                    {"OBRAZOVANO", 'M', 10},
                    {"GOS", 'N', 6, 2},
                    {"PROIZ_SIZE", 'N', 10, 3},
                    {"U_ST_OSN_F", 'N', 15, 2}},
                   /*upper_ext=*/true);
  if (!w.ok()) {
    *error = "cannot create " + platform::Utf8Path(base) + ".DBF";
    return false;
  }
  // Running count per structure, indexed by the structure's number; element 0 stays unused.
  std::array<int, 7> in_structure{};
  int n = 0;
  for (const Enterprise& e : list) {
    const LegalForm& form = kLegalForms[n < 9 ? n : rng.Int(0, n % 11 == 0 ? 8 : 7)];
    // The first enterprises cover every ownership group and structure; the rest are random.
    const Region& region = kRegions[n < 34 ? n : rng.Int(0, 33)];
    // About 4 percent of the later enterprises get a KOD_OKRUG that kRegions does not have, while
    // their city and index still come from the drawn region. The test on `n` comes first, so the
    // first 34 enterprises use no draw for it.
    bool region_outside = n >= 34 && rng.Chance(0.04);
    bool research = e.activity != 1;
    std::string base_name(research ? rng.Pick(kResearchNames) : rng.Pick(kIndustryNames));
    if (rng.Chance(0.3)) base_name += " № "_w + std::to_string(rng.Int(1, 40));
    std::string short_name = std::string(form.abbreviation) + " \"" + base_name + "\"";
    // Drawn in a statement of its own ahead of the street, for the reason given at PersonName:
    // inside one expression the order of the two draws would be left to the compiler.
    const int house = rng.Int(1, 120);
    std::string street = std::string(rng.Pick(kStreets)) + ", д. "_w + std::to_string(house);
    std::string address = std::string(region.city) + ", " + street;

    // About 2 percent of the records are marked deleted. Such an enterprise still counts in `n`
    // and stays in the list, so the form tables have rows for a code whose directory record is
    // deleted.
    w.BeginRecord(rng.Chance(0.02));
    w.SetText(w.FieldIndex("EKOD"), e.code);
    w.SetText(w.FieldIndex("NAME_SOKR2"), Cp866(short_name));
    w.SetText(w.FieldIndex("INDEX"), region.index);
    w.SetText(w.FieldIndex("ADRES"), Cp866(address));
    w.SetText(w.FieldIndex("ADR"), Cp866(address));
    w.SetText(w.FieldIndex("DIR"), Cp866(rng.Pick(kDirectorates)));
    w.SetNumber(w.FieldIndex("WD"), e.activity == 0 ? 5 : e.activity);
    // A single draw picks the sector: 45 percent for each of the first two names, 5 percent for a
    // text outside them and 5 percent left empty.
    double s = rng.Uniform();
    w.SetText(w.FieldIndex("GOS_SECTOR"), Cp866(s < 0.45   ? "Государственный"_w
                                                : s < 0.9  ? "Акционерный"_w
                                                : s < 0.95 ? std::string("Auction")
                                                           : std::string()));
    w.SetNumber(w.FieldIndex("KOPF"), form.kopf);
    w.SetNumber(w.FieldIndex("KFS"), kOwnershipCodes[n < 13 ? n : rng.Int(0, 10)]);
    // The first seven enterprises get 1 to 7 in turn; after them about 35 percent belong to a
    // structure from 1 to 6 and the rest get 0.
    int structure = n < 7 ? n + 1 : rng.Chance(0.35) ? rng.Int(1, 6) : 0;
    // Only the seventh enterprise can arrive here with 7, since the random draw stops at 6. It
    // keeps the number or falls back to 0 with equal chance.
    if (structure == 7) structure = rng.Chance(0.5) ? 7 : 0;  // one number outside 1..6
    w.SetNumber(w.FieldIndex("IS"), structure);
    if (structure >= 1 && structure <= 6) {
      ++in_structure[structure];
      // The number within the structure, counted in directory order: the second enterprise of
      // structure 3 gets "3.2". Enterprises with structure 0 or 7 leave the field unset.
      w.SetText(w.FieldIndex("NUMB_IN_IS"),
                std::to_string(structure) + "." + std::to_string(in_structure[structure]));
    }
    w.SetNumber(w.FieldIndex("KOD_OKRUG"), region_outside ? 1104 : region.code);
    w.SetText(w.FieldIndex("VEGAKOM"), rng.Chance(0.3) ? "*" : " ");
    w.SetText(w.FieldIndex("LADORS"), rng.Chance(0.25) ? "*" : " ");
    w.SetText(w.FieldIndex("OKPO"), Digits(rng, 8));
    // The second draw happens only when the first misses, so the field holds 1 in about 60 percent
    // of the records, 0 in 20 and a blank in 20.
    w.SetText(w.FieldIndex("MOB"), rng.Chance(0.6) ? "1" : rng.Chance(0.5) ? "0" : " ");
    // The parts of the phone number are drawn from last to first, like those of a person's name.
    // Merging these declarations into the text below would leave the order of the draws open.
    const std::string phone_4 = Digits(rng, 2), phone_3 = Digits(rng, 2);
    const std::string phone_2 = Digits(rng, 3), phone_1 = Digits(rng, 3);
    const std::string person = PersonName(rng);
    std::string head = std::string(rng.Pick(kPosts)) + " - " + person + "\r\n" + "тел. ("_w +
                       phone_1 + ") " + phone_2 + "-" + phone_3 + "-" + phone_4 + "\r\n";
    w.SetMemo(w.FieldIndex("PRIM"), Cp866(head));
    if (e.special) {
      // The product drawn first is printed second. The two draws are independent, so a record may
      // name the same product twice.
      const std::string_view second = rng.Pick(kSpecProducts);
      w.SetMemo(w.FieldIndex("SP_PROD"),
                Cp866(std::string(rng.Pick(kSpecProducts)) + ", " + std::string(second)));
    }
    std::string civil = std::string(rng.Pick(kCivilProducts));
    if (rng.Chance(0.3)) civil += "\r\n" + std::string(rng.Pick(kCivilProducts));
    w.SetMemo(w.FieldIndex("GR_PROD"), Cp866(civil));
    // Drawn before the year, although it follows the year in the text.
    const std::string founded_by = rng.Chance(0.5)
                                       ? "на базе завода № "_w + std::to_string(rng.Int(1, 700))
                                       : "постановлением Совета Министров СССР"_w;
    const int founded = rng.Int(1920, 2005);
    w.SetMemo(w.FieldIndex("OBRAZOVANO"), Cp866(std::to_string(founded) + " г., "_w + founded_by));
    // Only legal form 47 has a drawn share, between 25 and 100; the others get 100 and use no
    // draw.
    w.SetNumber(w.FieldIndex("GOS"), form.kopf == 47 ? rng.Range(25, 100) : 100);
    w.SetNumber(w.FieldIndex("PROIZ_SIZE"), rng.Chance(0.1) ? 0 : rng.Range(1.5, 450));
    // The sum is made whole first so that the fraction added next is under control: exactly one
    // half in about a fifth of the records, which exercises rounding at the midpoint, and a random
    // fraction in the others.
    const double fixed_assets = std::round(e.scale * rng.Range(8, 40));
    w.SetNumber(w.FieldIndex("U_ST_OSN_F"), fixed_assets + (rng.Chance(0.2) ? 0.5 : rng.Uniform()));
    w.EndRecord();
    ++n;
  }
  if (!w.Finish(updated)) {
    *error = "cannot write " + platform::Utf8Path(base) + ".DBF";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// The statistical forms. Each writer lays out one table; `months` is the number of
// months with data for an enterprise that does not lag.

struct FormYear {
  int year;
  int months;      // months with data (0..12)
  bool current;    // the report year (lagging enterprises lose months at its end)
  double updated;  // the tables' date of the last update
  int age = 0;     // years before the report year
};

// The size of an enterprise's figures in a year against the year before the report year:
// each year has its own, so growth against the year before differs from year to year.
double YearFactor(const Enterprise& e, int age) {
  // The year before the report year is the base and has factor 1. With growth 1.2 and
  // growth_before 1.1, ages 0, 1, 2 and 3 give 1.2, 1, 0.909 and 0.826. Years older than age 1 all
  // shrink by the same growth_before.
  double factor = 1;
  if (age == 0) factor = e.growth;
  for (int a = 2; a <= age; ++a) factor /= e.growth_before;
  return factor;
}

// A year's figures against those of the year before it.
double YearGrowth(const Enterprise& e, int age) {
  // With the figures above this is 1.2 for the report year and 1.1 for the year before it. P1
  // divides by it to fill its columns for the earlier year, which keeps them in line with that
  // year's own scale.
  return YearFactor(e, age) / YearFactor(e, age + 1);
}

// Never negative: with data for one month and a lag of 2 the enterprise has none, and its rows are
// written without figures. In an earlier year a lag of 1 leaves 11 of the 12 months.
int MonthsOf(const Enterprise& e, const FormYear& fy) {
  int lag = fy.current ? e.lag : e.lag_previous;
  int m = fy.months - lag;
  return m < 0 ? 0 : m;
}

// Output climbs through the year, from 0.84 in January to 1.24 in November, and jumps to 1.53 in
// December.
double Season(int month) { return 0.8 + 0.04 * month + (month == 12 ? 0.25 : 0); }

// Builds the field list in the order WriteRows counts on: enterprise code, row number, the extra
// fields, then the cells group by group with the columns of a group side by side. A group is a
// month or, in NIOKR, a quarter.
std::vector<dbf::WriterField> PeriodFields(char letter, int groups, int columns,
                                           std::vector<dbf::WriterField> extra = {}) {
  std::vector<dbf::WriterField> f = {{"KOD_ZAV", 'C', 5}, {"KOD_STR", 'N', 3, 0}};
  for (auto& x : extra) f.push_back(x);
  for (int g = 1; g <= groups; ++g)
    for (int c = 1; c <= columns; ++c)
      f.push_back({indicators::PeriodCellName(letter, g, c), 'N', 15, 1});
  return f;
}

// Writes the rows of one enterprise: cell(row, group, column) gives each value.
template <typename Cell>
void WriteRows(dbf::DbfWriter& w, const std::string& code, const std::vector<int>& rows,
               int first_cell, int groups, int columns, Rng& rng, Cell cell) {
  // Drawn once per enterprise and table, even when it misses.
  bool deleted_copy = rng.Chance(0.02);
  for (int r : rows) {
    // Only the first row can run through both passes; the other rows start at pass 1. Pass 0
    // writes the deleted copy, with figures ten times too large, so a reader that ignores the
    // deletion mark shows plainly wrong totals.
    for (int pass = deleted_copy && r == rows.front() ? 0 : 1; pass < 2; ++pass) {
      // A deleted record with other figures stands before the live one.
      w.BeginRecord(pass == 0);
      w.SetText(0, code);
      w.SetNumber(1, r);
      for (int g = 1; g <= groups; ++g)
        for (int c = 1; c <= columns; ++c) {
          double v = cell(r, g, c);
          if (pass == 0) v *= 10;
          // Zero means no figure: the cell is left as BeginRecord made it instead of getting a
          // written 0. This is how months past the end of the data stay unfilled. The field number
          // follows PeriodFields: with first_cell 2 and 5 columns, group 3, column 4 is field 2 +
          // 10 + 3 = 15.
          if (v != 0)
            w.SetNumber(static_cast<std::size_t>(first_cell + (g - 1) * columns + (c - 1)), v);
        }
      w.EndRecord();
    }
  }
}

bool Finish(dbf::DbfWriter& w, const fs::path& base, double updated, std::string* error) {
  // A writer that could not open its file is not finished at all; both failures end in the same
  // message.
  if (w.ok() && w.Finish(updated)) return true;
  *error = "cannot write " + platform::Utf8Path(base);
  return false;
}

bool WriteP1(const fs::path& base, const FormYear& fy, const std::vector<Enterprise>& list,
             Rng& rng, std::string* error) {
  dbf::DbfWriter w(base, PeriodFields('M', 12, 5));
  const std::vector<int> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 31, 32, 33, 35, 37};
  for (const Enterprise& e : list) {
    // Skipped enterprises use no draws, so a change of one enterprise's activity or gaps shifts
    // the random figures of those after it in the table.
    if (e.activity != 1 || e.missing[0]) continue;
    int months = MonthsOf(e, fy);
    // Without special output the civil share is the whole, and row 3, its complement, becomes
    // zero.
    double civil = e.special ? rng.Range(0.15, 0.6) : 1.0;
    double exp5 = !e.exports ? 0 : e.tiny_export ? 0.0004 : rng.Range(0.02, 0.25);
    double exp7 = e.exports ? exp5 * rng.Range(0, 0.5) : 0;
    double base_year = YearFactor(e, fy.age);
    const double growth = YearGrowth(e, fy.age);
    std::array<double, 13> v{};  // monthly output
    // All 12 months are drawn, even those past the enterprise's data. Element 0 stays 0 and is not
    // used as a month.
    for (int m = 1; m <= 12; ++m) v[m] = e.scale * base_year * Season(m) * rng.Range(0.9, 1.1);
    // Each row is a fixed share of the monthly output. Rows 2 and 3 add up to row 1, while rows 31
    // and up lie somewhat below the rows they are derived from: row 33 is 95 percent of row 3.
    auto share = [&](int r) {
      switch (r) {
        case 1:
          return 1.0;
        case 2:
          return civil;
        case 3:
          return 1.0 - civil;
        case 4:
          return 0.08;
        case 5:
          return exp5;
        case 6:
          return exp5 * 0.4;
        case 7:
          return exp7;
        case 8:
          return 0.03;
        case 9:
          return 0.02;
        case 10:
          return 0.05;
        case 11:
          return 0.96;
        case 31:
          return 0.92;
        case 32:
          return civil * 0.9;
        case 33:
          return (1.0 - civil) * 0.95;
        case 35:
          return exp5 * 0.9;
        default:
          return exp7 * 0.9;
      }
    };
    // One factor for the whole year: the restated figure for a month is 0.1 to 3 percent above the
    // one first reported for it.
    double revision = rng.Range(1.001, 1.03);
    // The columns are the month, the revised month before, the same month a year earlier, the
    // total since January and that total a year earlier. The revision needs a month before it, so
    // January has none. Rows from 31 on vary their last column by up to 5 percent, which makes
    // their growth differ from that of the other rows.
    WriteRows(w, e.code, rows, 2, 12, 5, rng, [&](int r, int m, int c) -> double {
      if (m > months) return 0;
      double k = share(r);
      double cumulative = 0;
      for (int i = 1; i <= m; ++i) cumulative += v[i];
      switch (c) {
        case 1:
          return v[m] * k;
        case 2:
          return e.revises && m > 1 ? v[m - 1] * k * revision : 0;
        case 3:
          return v[m] * k / growth;
        case 4:
          return cumulative * k;
        default:
          return cumulative * k / growth * (r >= 31 ? rng.Range(0.95, 1.05) : 1.0);
      }
    });
  }
  return Finish(w, base, fy.updated, error);
}

bool WriteNiokr(const fs::path& base, const FormYear& fy, bool previous,
                const std::vector<Enterprise>& list, Rng& rng, std::string* error) {
  dbf::DbfWriter w(base, PeriodFields('K', 4, 5), /*upper_ext=*/true);
  std::vector<int> rows;
  for (auto [lo, hi] : std::array<std::pair<int, int>, 8>{{{1, 10},
                                                           {101, 114},
                                                           {120, 130},
                                                           {140, 144},
                                                           {201, 210},
                                                           {220, 230},
                                                           {240, 244},
                                                           {350, 352}}})
    for (int r = lo; r <= hi; ++r) rows.push_back(r);
  for (const Enterprise& e : list) {
    if (e.activity == 1 || e.missing[previous ? 2 : 1]) continue;
    // Only complete quarters count: 8 months of data give 2 quarters, and 11 give 3.
    int quarters = MonthsOf(e, fy) / 3;
    // Monthly output times three, so this is the scale of one quarter; the cells multiply it by
    // the number of quarters passed.
    double year_scale = e.scale * 3 * YearFactor(e, fy.age);
    // Empties rows 8, 10, 126 and 224 together, so that a report meets an enterprise with nothing
    // in any of them.
    bool pair_empty = rng.Chance(0.15);
    bool row2_new = rng.Chance(0.1);  // a row that had nothing the year before
    std::vector<double> weight(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      int r = rows[i];
      // Weights run parallel to `rows`. The main rows have fixed shares; of the others about 30
      // percent are empty. Row 2 can be zero only in an earlier year's table, which gives a report
      // a row with no base to compare with.
      weight[i] = r == 1     ? 1.0
                  : r == 101 ? 0.55
                  : r == 201 ? 0.3
                  : r == 2   ? (previous && row2_new ? 0.0 : 0.6)
                  : r == 5   ? 0.25
                  : r == 6   ? 0.12
                  : (r == 8 || r == 10 || r == 126 || r == 224)
                      ? (pair_empty ? 0 : rng.Range(0.01, 0.08))
                  : rng.Chance(0.3) ? 0
                                    : rng.Range(0.005, 0.2);
      weight[i] *= rng.Range(0.85, 1.2);  // each row grows at its own rate
    }
    WriteRows(w, e.code, rows, 2, 4, 5, rng, [&](int r, int q, int c) -> double {
      if (q > quarters) return 0;
      // Rows 350 to 352 have figures in their first two columns only.
      if (r >= 350 && c > 2) return 0;
      // The search has no end check: it relies on WriteRows passing row numbers taken from this
      // same list.
      std::size_t i = 0;
      while (rows[i] != r) ++i;
      // Figures run from the start of the year. With a quarterly scale of 30,000, quarter 2,
      // weight 0.6 and column 1 the cell is 30,000 * 2 * 0.6 * 1.05 = 37,800. Element 0 of the
      // factors is unused, as columns count from 1.
      double cumulative = year_scale * q * weight[i];
      static constexpr double kColumn[6] = {0, 1.05, 0.4, 1.0, 0.6, 0.2};
      return cumulative * kColumn[c];
    });
  }
  return Finish(w, base, fy.updated, error);
}

// The staff form: the current layout (128 fields and more) or the older short one.
bool WriteP4(const fs::path& base, const FormYear& fy, bool short_layout,
             const std::vector<Enterprise>& list, Rng& rng, std::string* error) {
  std::vector<dbf::WriterField> extra;
  if (!short_layout)
    extra = {{"OKPO", 'C', 8},    {"OKVED", 'C', 8},   {"GOD", 'N', 4, 0},
             {"PRIZNAK", 'C', 1}, {"DATA_VV", 'D', 8}, {"ISPOLN", 'C', 30}};
  dbf::DbfWriter w(base, PeriodFields('M', 12, 10, extra));
  // The cells begin after the code, the row number and the extra fields: at 8 in the current
  // layout, at 2 in the short one. The extra fields themselves are not filled.
  int first_cell = 2 + static_cast<int>(extra.size());
  for (const Enterprise& e : list) {
    // No test of the activity here: industrial and research enterprises both file the staff form,
    // as they do 3F and P3.
    if (e.missing[3]) continue;
    int months = MonthsOf(e, fy);
    double staff_growth = rng.Range(0.95, 1.06);
    double wage_growth = rng.Range(1.02, 1.2);
    WriteRows(w, e.code, {1, 2, 3, 4}, first_cell, 12, 10, rng, [&](int r, int m, int c) -> double {
      if (m > months) return 0;
      double staff = e.staff * (1 + 0.002 * m);
      // With 500 people at 40,000 roubles, month 5 has a staff of 505 and a fund of 505 * 40,000 *
      // 1.05 / 1000 = 21,210.
      double fund = staff * e.salary * (1 + 0.01 * m) / 1000;  // thousand roubles
      double base_staff = staff / staff_growth, base_fund = fund / wage_growth;
      // The short layout holds this year and the year before side by side in the columns of one
      // row and fills rows 1 and 4 only. The current layout splits them over rows: row 1 for this
      // year, row 2 for the year before, with the headcount in column 1 and the fund in column 7.
      if (short_layout) {
        if (r != 1 && r != 4) return 0;
        switch (c) {
          case 1:
            return std::round(staff * 0.02);
          case 2:
            return std::round(staff);
          case 3:
            return std::round(base_staff);
          case 4:
            return fund * 0.01;
          case 5:
            return fund;
          case 6:
            return base_fund;
          default:
            return r == 4 ? 0 : fund * 0.1;
        }
      }
      if (r == 1) return c == 1 ? std::round(staff) : c == 7 ? fund : fund * 0.05 * c;
      if (r == 2) return c == 1 ? std::round(base_staff) : c == 7 ? base_fund : 0;
      if (r == 4) return c == 1 ? std::round(staff * 0.97) : 0;
      return c <= 2 ? std::round(staff * 0.1) : 0;
    });
  }
  return Finish(w, base, fy.updated, error);
}

bool Write3F(const fs::path& base, const FormYear& fy, const std::vector<Enterprise>& list,
             Rng& rng, std::string* error) {
  dbf::DbfWriter w(base, PeriodFields('M', 12, 2));
  for (const Enterprise& e : list) {
    if (e.missing[4]) continue;
    int months = MonthsOf(e, fy);
    double assets = e.scale * rng.Range(2, 30);
    // Zero turnover leaves the cells of row 7 unfilled, though the row itself is still written.
    double turnover = e.no_assets_turnover ? 0 : e.scale * rng.Range(0.5, 1.5);
    WriteRows(w, e.code, {1, 2, 3, 4, 5, 6, 7}, 2, 12, 2, rng, [&](int r, int m, int c) -> double {
      if (m > months) return 0;
      double a = assets * (1 + 0.003 * m);
      if (r == 1) return c == 1 ? a : a * 0.97;
      if (r == 7) return c == 1 ? turnover : turnover * 0.9;
      // Rows 2 to 6 are plain fractions of the assets: row 4 has 0.4 of them in column 1 and 0.2
      // in column 2.
      return a * 0.1 * r / c;
    });
  }
  return Finish(w, base, fy.updated, error);
}

bool WriteP3(const fs::path& base, const FormYear& fy, const std::vector<Enterprise>& list,
             Rng& rng, std::string* error) {
  dbf::DbfWriter w(base, PeriodFields('M', 12, 7));
  std::vector<int> rows;
  for (auto [lo, hi] :
       std::array<std::pair<int, int>, 4>{{{1, 7}, {12, 29}, {164, 176}, {177, 180}}})
    for (int r = lo; r <= hi; ++r) rows.push_back(r);
  for (const Enterprise& e : list) {
    if (e.missing[5]) continue;
    int months = MonthsOf(e, fy);
    // Indexed by the row number itself, so the size must stay above the highest row, 180.
    std::vector<double> weight(181, 0);
    for (int r : rows) weight[r] = rng.Chance(0.2) ? 0 : rng.Range(0.05, 3.0);
    // Rows 1 and 4 replace whatever the loop drew, so they cannot be empty.
    weight[1] = rng.Range(1, 4);
    weight[4] = rng.Range(0.5, 2);
    if (e.rows_22_24_empty) weight[22] = weight[23] = weight[24] = 0;
    WriteRows(w, e.code, rows, 2, 12, 7, rng, [&](int r, int m, int c) -> double {
      // Of the seven columns the first two are filled. The second pulls away from the first by 2
      // percent a month, reaching 1.12 times it in month 6.
      if (m > months || c > 2) return 0;
      double v = e.scale * weight[r] * (c == 1 ? 1.0 : 1 + 0.02 * m);
      return std::round(v * 10) / 10;
    });
  }
  return Finish(w, base, fy.updated, error);
}

bool WriteFormsOfYear(const fs::path& root, const FormYear& fy, bool niokr_only,
                      const std::vector<Enterprise>& list, std::uint64_t seed, std::string* error) {
  fs::path dir = root / "stat" / std::to_string(fy.year);
  fs::create_directories(dir);
  // Each year has a generator of its own, apart from the one that made the list and the directory:
  // seed 1 and year 2010 start from 3010. An extra draw in WriteDirectory therefore leaves the
  // form tables as they are. Within a year the writers share it, so their order below counts.
  Rng rng(seed * 1000 + static_cast<std::uint64_t>(fy.year));
  if (!WriteNiokr(dir / "NIOKR", fy, /*previous=*/!fy.current, list, rng, error)) return false;
  if (niokr_only) return true;
  if (!WriteP1(dir / "P1_tlg", fy, list, rng, error)) return false;
  // The names and folders of the two cases must agree with settings.ini: P4N under [Name] and
  // [PathP4], P4 under [AltName] and [AltPath].
  if (fy.current) {
    if (!WriteP4(dir / "P4N", fy, /*short_layout=*/false, list, rng, error)) return false;
  } else {
    // The year before keeps its staff form in the archive, under the older name and layout.
    fs::path archive = root / "archive" / std::to_string(fy.year % 100 + 100).substr(1);
    fs::create_directories(archive);
    if (!WriteP4(archive / "P4", fy, /*short_layout=*/true, list, rng, error)) return false;
  }
  if (!Write3F(dir / "f3f", fy, list, rng, error)) return false;
  return WriteP3(dir / "P3", fy, list, rng, error);
}

// The industry form comes first, the science form second; WriteTemplates pairs the names with
// their contents by position, and DemoFiles lists them from here.
constexpr const char* kTemplateNames[] = {"Бланк обзорника (промышленность).doc",
                                          "Бланк обзорника (наука).doc"};

bool WriteTemplates(const fs::path& data_dir, std::string* error) {
  // Word takes a file whose content is RTF whatever its extension; so does our engine.
  const std::pair<const char*, std::string> templates[] = {
      {kTemplateNames[0], IndustryTemplateRtf()}, {kTemplateNames[1], ScienceTemplateRtf()}};
  for (const auto& [name, rtf] : templates) {
    std::ofstream out(data_dir / platform::FsPath(name), std::ios::binary);
    out << rtf;
    if (!out) {
      *error = std::string("cannot write ") + name;
      return false;
    }
  }
  return true;
}

bool WriteSettings(const fs::path& dir, std::string* error) {
  // Opened in binary mode because the text carries its own \r\n, which text mode on Windows would
  // turn into \r\r\n. The table names and folders below have to match what WriteFormsOfYear and
  // WriteDirectory create.
  std::ofstream out(dir / "settings.ini", std::ios::binary);
  out << "; Обзорник: демонстрационная установка\r\n"
         "[Other]\r\n"
         "SPRPR=data\\SPRPR\r\n"
         "[Name]\r\nP1=P1_tlg\r\nNIOKR=NIOKR\r\nP4=P4N\r\n3F=f3f\r\nP3=P3\r\n"
         "[AltName]\r\nP1=P1_tlg\r\nNIOKR=NIR_P\r\nP4=P4\r\n3F=f3f\r\nP3=P3\r\n"
         "[PathP1]\r\n1=stat\\$YYYY$\\\r\n"
         "[PathNiokr]\r\n1=stat\\$YYYY$\\\r\n"
         "[PathP4]\r\n1=stat\\$YYYY$\\\r\n"
         "[Path3F]\r\n1=stat\\$YYYY$\\\r\n"
         "[PathP3]\r\n1=stat\\$YYYY$\\\r\n"
         "[AltPath]\r\na=archive\\$YY$\\\r\n";
  if (!out) *error = "cannot write settings.ini";
  return static_cast<bool>(out);
}

struct DemoPeriod {
  int year = 0;
  int last_month = 0;
};

DemoPeriod PeriodOf(const DemoOptions& options) {
  const platform::DateParts today = platform::DecodeDate(options.today);
  // By default the period the window proposes: the month before today's, in January
  // December of the year before.
  const bool january = today.month == 1;
  // A year or month of zero or less counts as not given. On 15 May 2010 the default is April 2010;
  // on any day of January 2011 it is December 2010.
  int year = options.year > 0 ? options.year : january ? today.year - 1 : today.year;
  // With a year given but no month, this year ends with the month before today's, any other year
  // with December. This year in January has no earlier month and gets 1, so the result stays
  // within 1 to 12.
  int last_month = options.last_month > 0           ? options.last_month
                   : year == today.year && !january ? today.month - 1
                   : year == today.year             ? 1
                                                    : 12;
  return {year, last_month > 12 ? 12 : last_month};
}

// The form tables of one year as WriteFormsOfYear lays them out.
void AddFormFiles(std::vector<fs::path>& files, int year, bool current, bool niokr_only) {
  // Has to be kept in step with WriteFormsOfYear by hand: a table added there and not here would
  // be overwritten without showing up in ExistingDemoFiles.
  const fs::path dir = fs::path("stat") / std::to_string(year);
  files.push_back(dir / "NIOKR.dbf");
  if (niokr_only) return;
  files.push_back(dir / "P1_tlg.dbf");
  // The archive folder is the year in two digits: 2009 gives 9 + 100 = 109, and dropping the first
  // character leaves "09", with the zero kept.
  if (current)
    files.push_back(dir / "P4N.dbf");
  else
    files.push_back(fs::path("archive") / std::to_string(year % 100 + 100).substr(1) / "P4.dbf");
  files.push_back(dir / "f3f.dbf");
  files.push_back(dir / "P3.dbf");
}

}  // namespace

// The codes run from 10001 in steps of 7, as every demo of up to 12,857 enterprises has had
// them; a larger directory takes the widest step that keeps every code within the five
// digits of EKOD, so no two enterprises share a code.
std::string DemoEnterpriseCode(int index, int count) {
  constexpr int kFirst = 10001, kLast = 99999, kStep = 7;
  // For 12,857 enterprises 89,998 / 12,856 still gives 7, and the last code is 99,993. For 20,000
  // the step falls to 4 and the last code is 89,997. A count of 1 is taken apart to avoid dividing
  // by zero. The step depends on the count, so the same index can have another code in a larger
  // demo.
  const int step =
      count <= 1 ? kStep : std::max(1, std::min(kStep, (kLast - kFirst) / (count - 1)));
  return std::to_string(kFirst + index * step);
}

// Paths are relative to the installation's folder and follow from the options alone; the disk is
// not read.
std::vector<fs::path> DemoFiles(const DemoOptions& options) {
  const int year = PeriodOf(options).year;
  std::vector<fs::path> files = {"settings.ini", "data/SPRPR.dbf", "data/SPRPR.dbt"};
  for (const char* name : kTemplateNames) files.push_back(fs::path("data") / name);
  AddFormFiles(files, year, true, false);
  AddFormFiles(files, year - 1, false, false);
  AddFormFiles(files, year - 2, false, true);
  return files;
}

std::vector<fs::path> ExistingDemoFiles(const fs::path& dir, const DemoOptions& options) {
  // Both parts are converted from the system's path form before they are joined for the check. The
  // returned paths stay relative, as DemoFiles gives them.
  const std::string base = platform::PathFromOs(dir.string());
  std::vector<fs::path> existing;
  for (const fs::path& file : DemoFiles(options))
    if (platform::FileExists(base + "/" + platform::PathFromOs(file.string())))
      existing.push_back(file);
  return existing;
}

bool WriteDemoInstallation(const fs::path& dir, const DemoOptions& options, DemoLayout* layout,
                           std::string* error) {
  // Checked before anything is created, so a refused count leaves the disk untouched.
  if (options.enterprises < 1 || options.enterprises > kDemoMaxEnterprises) {
    *error = "a demo holds 1 to " + std::to_string(kDemoMaxEnterprises) +
             " enterprises (EKOD has five digits)";
    return false;
  }
  const auto [year, last_month] = PeriodOf(options);
  std::error_code ec;
  fs::create_directories(dir / "data", ec);
  fs::create_directories(dir / "out", ec);
  if (ec) {
    *error = "cannot create " + platform::Utf8Path(dir) + ": " + ec.message();
    return false;
  }
  // MakeEnterprises must run before WriteDirectory: both use this generator, and the directory's
  // draws continue where the list's stopped.
  Rng rng(options.seed);
  std::vector<Enterprise> list = MakeEnterprises(rng, options.enterprises);
  // The first step that fails ends the run with its message in `error`; files written before it
  // stay on the disk.
  if (!WriteSettings(dir, error)) return false;
  if (!WriteDirectory(dir / "data" / "SPRPR", rng, list, options.today, error)) return false;
  if (!WriteTemplates(dir / "data", error)) return false;
  const double today = options.today;
  // The report year ends at the chosen month; the two years before it have all 12. The last
  // argument of those, 1 and 2, is the age that scales their figures. The oldest year gets its
  // NIOKR table only.
  if (!WriteFormsOfYear(dir, {year, last_month, true, today}, false, list, options.seed, error))
    return false;
  if (!WriteFormsOfYear(dir, {year - 1, 12, false, today, 1}, false, list, options.seed, error))
    return false;
  if (!WriteFormsOfYear(dir, {year - 2, 12, false, today, 2}, true, list, options.seed, error))
    return false;
  // May be null when the caller does not want it; it is filled only after everything has been
  // written.
  if (layout) *layout = {year, last_month, options.enterprises};
  return true;
}

}  // namespace commands
