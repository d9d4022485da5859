/*
 * Field-level checks for fiscal documents: membership in fixed code tables (state codes and
 * letters, countries, services and municipalities exempt from the digit rule) and check-digit
 * rules built on the DigitosDFe helpers. Checks that involve a year judge it against Clock, so
 * their results follow the settable clock. None of them raises; each reports failure only through
 * its return value.
 */
#include "nfe/model/util/ValidacaoCampos.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "nfe/model/util/DigitosDFe.h"
#include "platform/money/Clock.h"

using namespace DigitosDFe;

namespace {

// Besides the state codes the list holds 90 and 91, so ValidarCodigoUF accepts both.
constexpr std::array CodigosUF = {12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15, 25,
                                  41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17, 90, 91};

// Compared case-sensitively, so "sp" fails; the list also holds "EX".
constexpr std::array<const char16_t*, 28> SiglasUF = {
    u"AC", u"AL", u"AP", u"AM", u"BA", u"CE", u"DF", u"ES", u"GO", u"MA", u"MT", u"MS", u"MG", u"PA",
    u"PB", u"PR", u"PE", u"PI", u"RJ", u"RN", u"RS", u"RO", u"RR", u"SC", u"SP", u"SE", u"TO", u"EX"};

// Municipalities created without a valid IBGE check digit.
constexpr std::array MunicipiosSemDV = {2201919, 2202251, 2201988, 2611533, 3117836,
                                        3152131, 4305871, 5203939, 5203962};

// Country table (ascending). Twelve entries do not satisfy the check digit and are accepted as listed.
constexpr std::array Paises = {
    132,  175,  230,  310,  370,  400,  418,  434,  477,  531,  590,  639,  647,  655,  698,  699,
    728,  736,  779,  809,  817,  833,  850,  876,  884,  906,  930,  973,  981,  990,  1015, 1058,
    1082, 1112, 1155, 1198, 1279, 1376, 1414, 1457, 1490, 1504, 1508, 1511, 1538, 1546, 1589, 1600,
    1619, 1635, 1651, 1694, 1732, 1775, 1830, 1872, 1902, 1937, 1953, 1961, 1988, 1996, 2003, 2291,
    2321, 2356, 2399, 2402, 2437, 2445, 2453, 2461, 2470, 2496, 2518, 2534, 2550, 2593, 2674, 2712,
    2755, 2810, 2852, 2895, 2917, 2933, 2976, 3018, 3050, 3093, 3131, 3174, 3255, 3298, 3310, 3344,
    3379, 3417, 3450, 3514, 3557, 3573, 3595, 3611, 3654, 3697, 3727, 3751, 3794, 3832, 3867, 3913,
    3964, 3999, 4030, 4111, 4200, 4235, 4260, 4278, 4316, 4340, 4383, 4405, 4421, 4456, 4472, 4499,
    4502, 4525, 4553, 4588, 4618, 4642, 4677, 4723, 4740, 4766, 4774, 4855, 4880, 4885, 4901, 4936,
    4944, 4952, 4979, 4985, 4995, 5010, 5053, 5070, 5088, 5118, 5177, 5215, 5258, 5282, 5312, 5355,
    5380, 5428, 5452, 5487, 5517, 5568, 5665, 5738, 5754, 5762, 5780, 5800, 5860, 5894, 5932, 5991,
    6033, 6076, 6114, 6238, 6254, 6289, 6408, 6475, 6602, 6653, 6700, 6750, 6769, 6777, 6781, 6858,
    6874, 6904, 6912, 6955, 6971, 6980, 6998, 7005, 7056, 7102, 7153, 7200, 7285, 7315, 7358, 7370,
    7412, 7447, 7480, 7501, 7544, 7560, 7595, 7600, 7641, 7676, 7706, 7722, 7765, 7803, 7820, 7838,
    7889, 7919, 7951, 8001, 8052, 8109, 8150, 8206, 8230, 8249, 8273, 8281, 8311, 8338, 8451, 8478,
    8486, 8508, 8583, 8630, 8664, 8702, 8737, 8885, 8907, 8958, 9903, 9946, 9950, 9970};
// Keeps an edit of the table from changing its entry count unnoticed.
static_assert(Paises.size() == 254);

// Service list of the layout (item "14.01" is 1401).
constexpr std::array Servicos = {
    101,  102,  103,  104,  105,  106,  107,  108,  201,  302,  303,  304,  305,  401,  402,  403,
    404,  405,  406,  407,  408,  409,  410,  411,  412,  413,  414,  415,  416,  417,  418,  419,
    420,  421,  422,  423,  501,  502,  503,  504,  505,  506,  507,  508,  509,  601,  602,  603,
    604,  605,  701,  702,  703,  704,  705,  706,  707,  708,  709,  710,  711,  712,  713,  716,
    717,  718,  719,  720,  721,  722,  801,  802,  901,  902,  903,  1001, 1002, 1003, 1004, 1005,
    1006, 1007, 1008, 1009, 1010, 1101, 1102, 1103, 1104, 1201, 1202, 1203, 1204, 1205, 1206, 1207,
    1208, 1209, 1210, 1211, 1212, 1213, 1214, 1215, 1216, 1217, 1302, 1303, 1304, 1305, 1401, 1402,
    1403, 1404, 1405, 1406, 1407, 1408, 1409, 1410, 1411, 1412, 1413, 1501, 1502, 1503, 1504, 1505,
    1506, 1507, 1508, 1509, 1510, 1511, 1512, 1513, 1514, 1515, 1516, 1517, 1518, 1601, 1701, 1702,
    1703, 1704, 1705, 1706, 1708, 1709, 1710, 1711, 1712, 1713, 1714, 1715, 1716, 1717, 1718, 1719,
    1720, 1721, 1722, 1723, 1724, 1801, 1901, 2001, 2002, 2003, 2101, 2201, 2301, 2401, 2501, 2502,
    2503, 2504, 2601, 2701, 2801, 2901, 3001, 3101, 3201, 3301, 3401, 3501, 3601, 3701, 3801, 3901,
    4001};
static_assert(Servicos.size() == 193);

template <typename Tabela, typename Valor>
bool contem(const Tabela& tabela, const Valor& valor)
{
    return std::find(tabela.begin(), tabela.end(), valor) != tabela.end();
}

// The clock's year with two digits, against which the registration years are judged.
int anoCorrenteDoisDigitos()
{
    return Clock::today().year() % 100;
}

// Modulo 11 digit with weights 1, 2, 3, ... from the rightmost of the first `n` digits.
int dvPesosCrescentesDaDireita(const QString& d, qsizetype n)
{
    // Example: "123" with n 3 sums 3×1 + 2×2 + 1×3 = 10, remainder 10, check digit 1.
    int soma = 0;
    for (qsizetype i = 0; i < n; ++i)
        soma += Digito(d, n - 1 - i) * static_cast<int>(i + 1);
    return DigitoModulo11(soma);
}

} // namespace

bool ValidarCodigoUF(int codigo)
{
    return contem(CodigosUF, codigo);
}

bool ValidarSiglaUF(const QString& sigla)
{
    return std::any_of(SiglasUF.begin(), SiglasUF.end(),
                       [&sigla](const char16_t* s) { return sigla == QStringView(s); });
}

bool ValidarAAMM(const QString& aamm)
{
    // Only the month is range-checked; any two leading digits pass as the year: "2413" fails,
    // "2412" passes.
    if (aamm.size() != 4 || !SoDigitos(aamm))
        return false;
    const int mes = aamm.mid(2).toInt();
    return mes >= 1 && mes <= 12;
}

bool ValidarNumeroRE(const QString& numero)
{
    // Empty text and twelve zeros are accepted outright, before any format rule.
    if (numero.isEmpty() || numero == u"000000000000")
        return true;
    if (numero.size() != 12 || !SoDigitos(numero))
        return false;
    const int ano = numero.left(2).toInt();
    // The first two digits must lie within one of the clock's two-digit year, and the last three
    // must not be "000".
    return std::abs(ano - anoCorrenteDoisDigitos()) <= 1 && numero.mid(9, 3) != u"000";
}

bool ValidarNumeroDrawback(const QString& numero)
{
    QString d = SomenteDigitos(numero);
    // An 11-digit number drops its first two digits, leaving the nine that carry the year and the
    // check digit.
    if (d.size() == 11)
        d = d.mid(2, 9);
    if (d.size() != 9)
        return false;
    const int ano = d.left(2).toInt();
    if (std::abs(ano - anoCorrenteDoisDigitos()) > 2)
        return false;
    // The ninth digit checks the first eight, weighted 9 down to 2.
    return Digito(d, 8) == DigitoModulo11(SomaPonderada(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ValidarRECOPI(const QString& numero)
{
    const QString d = SomenteDigitos(numero);
    if (d.size() != 20)
        return false;
    // Two chained digits: the 19th checks the first 18, and the 20th checks the first 19, the 19th
    // included.
    return Digito(d, 18) == dvPesosCrescentesDaDireita(d, 18)
           && Digito(d, 19) == dvPesosCrescentesDaDireita(d, 19);
}

bool ValidarNVE(const QString& nve)
{
    if (nve.size() != 6)
        return false;
    const auto letra = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    // Two ASCII letters of either case followed by four digits, such as "ab1234".
    return letra(nve[0]) && letra(nve[1]) && SoDigitos(QStringView(nve).mid(2));
}

bool ValidarItemListaServico(int codigo)
{
    return contem(Servicos, codigo);
}

int ValidarCodigoPais(int codigo)
{
    // Returns 1 for a listed code, 0 for an unlisted code whose check digit holds, and -1
    // otherwise.
    if (codigo < 0)
        return -1;
    const QString texto = QString::number(codigo);
    // Example: 105 becomes "0105", whose sum 0×4 + 1×3 + 0×2 = 3 gives check digit 8, not 5; 105
    // is unlisted, so the result is -1. Codes longer than four digits keep only their last four.
    const QString d = texto.size() > 4 ? texto.right(4) : PreencherZerosEsquerda(texto, 4);
    if (contem(Paises, d.toInt()))
        return 1;
    return Digito(d, 3) == DigitoModulo11(SomaPonderada(d, {4, 3, 2})) ? 0 : -1;
}

bool ValidarModeloRefNF(int modelo, double versao)
{
    // Below version 4.0 only model 1 is accepted; from 4.0 on, models 1 and 2.
    if (versao < 4.0)
        return modelo == 1;
    return modelo == 1 || modelo == 2;
}

bool ValidarCodigoMunicipio(int codigo)
{
    // 9999999 is accepted before any other rule.
    if (codigo == 9999999)
        return true;
    // A code whose first six digits are those of a listed exception is valid only when listed.
    // Every exception has seven digits; a code below 100000 (or negative) has no six leading
    // digits to match.
    static_assert(std::all_of(MunicipiosSemDV.begin(), MunicipiosSemDV.end(),
                              [](int c) { return c >= 1000000 && c <= 9999999; }));
    // Example: 2201910 shares its six leading digits with the exception 2201919 but is not listed
    // itself, so it fails whatever its check digit.
    if (codigo >= 100000) {
        int seisPrimeiros = codigo;
        // Reduces any longer code to its six leading digits; an eight-digit code loses two.
        while (seisPrimeiros >= 1000000)
            seisPrimeiros /= 10;
        for (const int excecao : MunicipiosSemDV) {
            if (excecao / 10 == seisPrimeiros)
                return contem(MunicipiosSemDV, codigo);
        }
    }
    const QString d = QString::number(codigo);
    // Needs exactly seven digits, the first two a code accepted by ValidarCodigoUF and digits 3 to
    // 6 not all zero.
    if (d.size() != 7 || !ValidarCodigoUF(d.left(2).toInt()) || d.mid(2, 4) == u"0000")
        return false;
    int soma = 0;
    for (qsizetype i = 0; i < 6; ++i) {
        // Weights alternate 1, 2, 1, 2, 1, 2, and a two-digit product adds its two digits.
        const int produto = Digito(d, i) * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    const int resto = soma % 10;
    // Example: 3550308 sums 3 + (1+0) + 5 + 0 + 3 + 0 = 12, remainder 2, so its last digit must be
    // 10 - 2 = 8, and it is.
    return Digito(d, 6) == (resto == 0 ? 0 : 10 - resto);
}

bool EhNumerico(const QString& texto)
{
    // Same as SoDigitos, so empty text is not numeric.
    return SoDigitos(texto);
}

QString AjustarNumeroEndereco(bool ajustar, const QString& nro)
{
    const QString numero = nro.trimmed();
    // Only all-digit numbers shorter than three are padded: "7" gives "007", while "S/N" and
    // "1234" come back trimmed but otherwise unchanged.
    if (ajustar && SoDigitos(numero) && numero.size() < 3)
        return PreencherZerosEsquerda(numero, 3);
    return numero;
}
