// Made-up people: names, birth dates, policy and insurance numbers, and the
// generator's insurers.
#include "generator/people.h"

#include "app/validators.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::generator {

namespace {

// Surnames in the male form; the female form adds "а".
constexpr std::string_view kFamilies[] = {
    "Иванов"_cp,  "Петров"_cp,   "Смирнов"_cp,  "Кузнецов"_cp, "Попов"_cp,    "Васильев"_cp, "Соколов"_cp,
    "Михайлов"_cp, "Новиков"_cp, "Федоров"_cp,  "Морозов"_cp,  "Волков"_cp,   "Алексеев"_cp, "Лебедев"_cp,
    "Семенов"_cp, "Егоров"_cp,   "Павлов"_cp,   "Козлов"_cp,   "Степанов"_cp, "Николаев"_cp, "Орлов"_cp,
    "Андреев"_cp, "Макаров"_cp,  "Никитин"_cp,  "Захаров"_cp,  "Зайцев"_cp,   "Соловьев"_cp, "Борисов"_cp};
constexpr std::string_view kMaleNames[] = {"Александр"_cp, "Сергей"_cp,  "Дмитрий"_cp, "Андрей"_cp,
                                           "Алексей"_cp,   "Максим"_cp,  "Евгений"_cp, "Иван"_cp,
                                           "Михаил"_cp,    "Николай"_cp, "Владимир"_cp, "Юрий"_cp};
constexpr std::string_view kFemaleNames[] = {"Елена"_cp,   "Ольга"_cp, "Наталья"_cp, "Татьяна"_cp,
                                             "Ирина"_cp,   "Анна"_cp,  "Светлана"_cp, "Мария"_cp,
                                             "Екатерина"_cp, "Галина"_cp, "Людмила"_cp, "Марина"_cp};
// Fathers' names with the male and the female patronymic.
struct Patronymic {
  std::string_view male, female;
};
constexpr Patronymic kPatronymics[] = {
    {"Александрович"_cp, "Александровна"_cp}, {"Сергеевич"_cp, "Сергеевна"_cp},
    {"Дмитриевич"_cp, "Дмитриевна"_cp},       {"Андреевич"_cp, "Андреевна"_cp},
    {"Алексеевич"_cp, "Алексеевна"_cp},       {"Иванович"_cp, "Ивановна"_cp},
    {"Михайлович"_cp, "Михайловна"_cp},       {"Николаевич"_cp, "Николаевна"_cp},
    {"Владимирович"_cp, "Владимировна"_cp},   {"Петрович"_cp, "Петровна"_cp}};

const Insurer kInsurers[2] = {{57, "57", "АО \"Страховая компания Приречье-Мед\""_cp},
                              {30, "30", "ООО \"Медицинская страховая компания Полис\""_cp}};

std::string digits(Prng& rng, int n) {
  std::string s(static_cast<std::size_t>(n), '0');
  for (char& c : s) c = static_cast<char>('0' + rng.below(10));
  return s;
}

}  // namespace

const Insurer (&insurers())[2] { return kInsurers; }

std::string_view document_issuer() { return "Паспортным столом Приозерной территории"_cp; }

std::string make_snils(Prng& rng) {
  std::string d = digits(rng, 9);
  if (d[0] == '0') d[0] = '1';
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (d[static_cast<std::size_t>(i)] - '0') * (9 - i);
  int check = sum < 100 ? sum : sum % 101;
  if (check == 100) check = 0;
  char tail[3] = {static_cast<char>('0' + check / 10), static_cast<char>('0' + check % 10), 0};
  return d + tail;
}

void set_birth(Person& p, xbase::Date birth) {
  p.birth = birth;
  const app::UipBirthDigits coded = app::uip_birth_digits(birth, p.sex);
  p.policy = p.policy.substr(0, 2) + coded.month + coded.year + coded.day + p.policy.substr(p.policy.size() - 6, 5);
  p.policy += app::FUIPCALCKR(p.policy);
  p.doc_date = xbase::add_days(birth, 14 * 366 + 30);
}

Person make_person(Prng& rng, xbase::Date on, xbase::Date birth) {
  Person p;
  p.sex = static_cast<int>(rng.below(2));
  std::string_view family = rng.pick(kFamilies);
  const Patronymic& father = rng.pick(kPatronymics);
  p.family = std::string(family) + (p.sex == 0 ? std::string("а"_cp) : std::string());
  p.name = std::string(p.sex == 1 ? rng.pick(kMaleNames) : rng.pick(kFemaleNames));
  p.father = std::string(p.sex == 1 ? father.male : father.female);
  const std::int64_t age_days = rng.between(18 * 366, 90 * 365);
  p.birth = birth.empty() ? xbase::add_days(on, -age_days) : birth;
  // A unified policy number coding the birth date and sex, with its check digit.
  const app::UipBirthDigits coded = app::uip_birth_digits(p.birth, p.sex);
  // The draws are named one by one: the order of a sum's operands is left to
  // the compiler, and the same seed must give the same file from any build.
  // The tail is drawn first, as the files generated so far were.
  const std::string policy_tail = digits(rng, 5);
  const std::string policy_head = digits(rng, 2);
  p.policy = policy_head + coded.month + coded.year + coded.day + policy_tail;
  if (p.policy[0] == '0') p.policy[0] = '2';
  p.policy += app::FUIPCALCKR(p.policy);
  p.snils = make_snils(rng);
  const std::string series_tail = digits(rng, 2);
  const std::string series_head = digits(rng, 2);
  p.doc_series = series_head + " " + series_tail;
  p.doc_number = digits(rng, 6);
  p.doc_date = xbase::add_days(p.birth, 14 * 366 + rng.between(0, 60));
  p.insurer = static_cast<int>(rng.below(2));
  return p;
}

}  // namespace lorgis::generator
