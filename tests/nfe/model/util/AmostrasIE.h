#pragma once

// Registrations of every state checked by hand against the state's rule, each with the same
// registration with a check digit changed. Shared by the validator's tests and the rejection
// rules' tests.

#include <ostream>

#include <QString>

struct CasoIE
{
    const char16_t* uf;
    const char16_t* valida;
    // The same registration with a check digit changed.
    const char16_t* alterada;
};

// Each registration checked by hand against its state's rule.
inline const CasoIE CasosIE[] = {
    {u"AC", u"01.004.823/001-12", u"01.004.823/001-13"},
    {u"AC", u"0100482300112", u"0100482300102"},
    {u"AL", u"240000048", u"240000049"},
    {u"AP", u"030123459", u"030123458"},    // first range: p = 5
    {u"AP", u"030000012", u"030000013"},
    {u"AP", u"030170071", u"030170070"},    // second range, 11 - r = 11 gives 1
    {u"AP", u"030190290", u"030190291"},    // third range, 11 - r = 11 gives 0
    {u"AP", u"030170007", u"030170003"},    // range edges: the wrong range's digit fails
    {u"AP", u"030170011", u"030170015"},
    {u"AP", u"030190225", u"030190229"},
    {u"AP", u"030190231", u"030190237"},
    {u"AM", u"04.145.871-0", u"04.145.871-1"},
    {u"BA", u"123456-63", u"123456-64"},     // 8 digits, modulus 10
    {u"BA", u"612345-57", u"612345-58"},     // 8 digits, modulus 11
    {u"BA", u"612345-57", u"612345-47"},     // first check digit alone
    {u"BA", u"1000003-06", u"1000003-07"},   // 9 digits, modulus 10
    {u"BA", u"0600000-32", u"0600000-33"},   // 9 digits, modulus 11 by the second digit
    {u"BA", u"1700001-67", u"1700001-68"},
    {u"BA", u"0900050-70", u"0900050-71"},
    {u"CE", u"06000001-5", u"06000001-6"},
    {u"DF", u"07.300.001.001-09", u"07.300.001.001-08"},
    {u"ES", u"999999990", u"999999991"},
    {u"GO", u"10.987.654-7", u"10.987.654-8"},
    {u"GO", u"110944020", u"110944025"},     // the special number takes 0 or 1
    {u"GO", u"110944021", u"110944026"},
    {u"GO", u"101031051", u"101031050"},     // remainder 1 inside the range gives 1
    {u"GO", u"101200030", u"101200031"},     // remainder 1 outside the range gives 0
    {u"MA", u"12.000038-5", u"12.000038-6"},
    {u"MT", u"0013000001-9", u"0013000001-8"},
    {u"MT", u"13.000.001-9", u"13.000.001-8"},
    {u"MS", u"28.312.123-8", u"28.312.123-9"},
    {u"MS", u"50.012.345-4", u"50.012.345-5"},
    {u"MG", u"062.307.904/0081", u"062.307.904/0082"},
    {u"MG", u"062.307.904/0081", u"062.307.904/0071"},
    {u"PA", u"15-999999-5", u"15-999999-6"},
    {u"PB", u"06000001-5", u"06000001-4"},
    {u"PR", u"123.45678-50", u"123.45678-51"},
    {u"PR", u"123.45678-50", u"123.45678-40"},
    {u"PE", u"0321418-40", u"0321418-41"},
    {u"PE", u"0321418-40", u"0321418-30"},
    {u"PE", u"18.1.001.0000004-9", u"18.1.001.0000004-8"},
    {u"PI", u"012345679", u"012345678"},
    {u"RJ", u"99.999.99-3", u"99.999.99-4"},
    {u"RN", u"20.040.040-1", u"20.040.040-2"},
    {u"RN", u"20.0.040.040-0", u"20.0.040.040-1"},
    {u"RS", u"224/3658792", u"224/3658793"},
    {u"RO", u"0000000062521-3", u"0000000062521-4"},
    {u"RO", u"101.62521-3", u"101.62521-4"},
    {u"RR", u"24006628-1", u"24006628-2"},
    {u"SC", u"251.040.852", u"251.040.853"},
    {u"SP", u"110.042.490.114", u"110.042.490.115"},
    {u"SP", u"110.042.490.114", u"110.042.491.114"},
    {u"SP", u"P-01100424.3/002", u"P-01100424.4/002"},
    {u"SE", u"27123456-3", u"27123456-4"},
    {u"TO", u"29.01.022783-6", u"29.01.022783-7"},
    {u"TO", u"29.022783-6", u"29.022783-7"},
};

inline void PrintTo(const CasoIE& caso, std::ostream* saida)
{
    *saida << QString::fromUtf16(caso.uf).toStdString() << " " << QString::fromUtf16(caso.valida).toStdString();
}
