#include "nfe/model/util/ValidadorIE.h"

#include <QHash>

#include "nfe/model/util/DigitosDFe.h"

using namespace DigitosDFe;

namespace {

using Rotina = bool (*)(const QString& d);

// 11 - remainder, with 10 and 11 becoming 0 (the common rule; same as DigitoModulo11).
int dvPadrao(int soma)
{
    return DigitoModulo11(soma);
}

// 11 - remainder, with 10 and 11 becoming 0 and 1 (RO, PE's older form).
int dvMenosDez(int soma)
{
    const int dv = 11 - soma % 11;
    return dv >= 10 ? dv - 10 : dv;
}

// The last digit must be the common modulo 11 digit of the eight before it, weights 9 to 2.
bool noveDigitosPadrao(const QString& d)
{
    return d.size() == 9 && Digito(d, 8) == dvPadrao(SomaPonderada(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

// AC and DF: 13 digits, two check digits over 11 and 12 digits.
bool trezeDigitosDoisDV(const QString& d, QStringView prefixo)
{
    if (d.size() != 13 || !d.startsWith(prefixo))
        return false;
    const int dv1 = dvPadrao(SomaPonderada(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int dv2 = dvPadrao(SomaPonderada(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return Digito(d, 11) == dv1 && Digito(d, 12) == dv2;
}

bool validarAC(const QString& d)
{
    return trezeDigitosDoisDV(d, u"01");
}

bool validarDF(const QString& d)
{
    return trezeDigitosDoisDV(d, u"07");
}

// AL and RN: the sum times 10, modulo 11, 10 becoming 0.
int dvVezesDez(int soma)
{
    const int dv = soma * 10 % 11;
    return dv == 10 ? 0 : dv;
}

bool validarAL(const QString& d)
{
    return d.size() == 9 && d.startsWith(u"24")
           && Digito(d, 8) == dvVezesDez(SomaPonderada(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool validarRN(const QString& d)
{
    if (!d.startsWith(u"20"))
        return false;
    if (d.size() == 9)
        return Digito(d, 8) == dvVezesDez(SomaPonderada(d, {9, 8, 7, 6, 5, 4, 3, 2}));
    if (d.size() == 10)
        return Digito(d, 9) == dvVezesDez(SomaPonderada(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return false;
}

// AP: a constant p added to the sum and the digit for remainder 0 depend on the number's range.
bool validarAP(const QString& d)
{
    if (d.size() != 9 || !d.startsWith(u"03"))
        return false;
    const int numero = d.left(8).toInt();
    int p = 0;
    int dvResto0 = 0;
    if (numero <= 3017000) {
        p = 5;
    } else if (numero <= 3019022) {
        p = 9;
        dvResto0 = 1;
    }
    int dv = 11 - (p + SomaPonderada(d, {9, 8, 7, 6, 5, 4, 3, 2})) % 11;
    if (dv == 10)
        dv = 0;
    else if (dv == 11)
        dv = dvResto0;
    return Digito(d, 8) == dv;
}

// AM: a sum below 11 gives 11 - sum; otherwise the common rule.
bool validarAM(const QString& d)
{
    if (d.size() != 9)
        return false;
    const int soma = SomaPonderada(d, {9, 8, 7, 6, 5, 4, 3, 2});
    const int dv = soma < 11 ? 11 - soma : dvPadrao(soma);
    return Digito(d, 8) == dv;
}

// BA: 8 or 9 digits. The first digit (the second with 9 digits) chooses modulus 10 (0-5 and 8)
// or 11 (6, 7, 9). The second check digit is computed first, over the digits before the pair;
// the first one then over those digits followed by the second check digit.
bool validarBA(const QString& d)
{
    const qsizetype n = d.size();
    if (n != 8 && n != 9)
        return false;
    const QChar seletor = n == 8 ? d[0] : d[1];
    const bool modulo11 = seletor == u'6' || seletor == u'7' || seletor == u'9';
    const auto dv = [modulo11](int soma) {
        if (modulo11)
            return dvPadrao(soma);
        const int resto = soma % 10;
        return resto == 0 ? 0 : 10 - resto;
    };
    const QString base = d.left(n - 2);
    const int segundo = n == 8 ? dv(SomaPonderada(base, {7, 6, 5, 4, 3, 2}))
                               : dv(SomaPonderada(base, {8, 7, 6, 5, 4, 3, 2}));
    const QString comSegundo = base + QChar(u'0' + segundo);
    const int primeiro = n == 8 ? dv(SomaPonderada(comSegundo, {8, 7, 6, 5, 4, 3, 2}))
                                : dv(SomaPonderada(comSegundo, {9, 8, 7, 6, 5, 4, 3, 2}));
    return Digito(d, n - 2) == primeiro && Digito(d, n - 1) == segundo;
}

// GO: remainder 1 gives 1 inside the range 10103105-10119997 and 0 outside; the registration
// 11094402 takes 0 or 1.
bool validarGO(const QString& d)
{
    if (d.size() != 9)
        return false;
    const int numero = d.left(8).toInt();
    const int informado = Digito(d, 8);
    if (numero == 11094402)
        return informado == 0 || informado == 1;
    const int resto = SomaPonderada(d, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    int dv = 11 - resto;
    if (resto == 0)
        dv = 0;
    else if (resto == 1)
        dv = numero >= 10103105 && numero <= 10119997 ? 1 : 0;
    return informado == dv;
}

bool validarMA(const QString& d)
{
    return d.startsWith(u"12") && noveDigitosPadrao(d);
}

bool validarPA(const QString& d)
{
    return d.startsWith(u"15") && noveDigitosPadrao(d);
}

// MT: up to 11 digits, left-filled with zeros to 11.
bool validarMT(const QString& d)
{
    if (d.size() > 11)
        return false;
    const QString c = PreencherZerosEsquerda(d, 11);
    return Digito(c, 10) == dvPadrao(SomaPonderada(c, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// MG: 13 digits. First check digit: a "0" is put after the three-digit municipality code, the
// twelve digits are weighted 1, 2, 1, 2, ..., the digits of each product summed, and the digit is
// what the sum lacks to the next multiple of ten. Second: the common rule over the first twelve.
bool validarMG(const QString& d)
{
    if (d.size() != 13)
        return false;
    const QString inserido = d.left(3) + u'0' + d.mid(3, 8);
    int soma = 0;
    for (qsizetype i = 0; i < inserido.size(); ++i) {
        const int produto = Digito(inserido, i) * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    const int dv1 = (10 - soma % 10) % 10;
    const int dv2 = dvPadrao(SomaPonderada(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return Digito(d, 11) == dv1 && Digito(d, 12) == dv2;
}

bool validarPR(const QString& d)
{
    if (d.size() != 10)
        return false;
    const int dv1 = dvPadrao(SomaPonderada(d, {3, 2, 7, 6, 5, 4, 3, 2}));
    const int dv2 = dvPadrao(SomaPonderada(d, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
    return Digito(d, 8) == dv1 && Digito(d, 9) == dv2;
}

// PE: 9 digits with two check digits, or the older 14-digit form with one.
bool validarPE(const QString& d)
{
    if (d.size() == 9) {
        const int dv1 = dvPadrao(SomaPonderada(d, {8, 7, 6, 5, 4, 3, 2}));
        const int dv2 = dvPadrao(SomaPonderada(d, {9, 8, 7, 6, 5, 4, 3, 2}));
        return Digito(d, 7) == dv1 && Digito(d, 8) == dv2;
    }
    if (d.size() == 14)
        return Digito(d, 13) == dvMenosDez(SomaPonderada(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}));
    return false;
}

bool validarRJ(const QString& d)
{
    return d.size() == 8 && Digito(d, 7) == dvPadrao(SomaPonderada(d, {2, 7, 6, 5, 4, 3, 2}));
}

// RO: 14 digits since 2000; the older 9-digit form checks only digits 4-8 (after the
// municipality code).
bool validarRO(const QString& d)
{
    if (d.size() == 14)
        return Digito(d, 13) == dvMenosDez(SomaPonderada(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    if (d.size() == 9)
        return Digito(d, 8) == dvMenosDez(SomaPonderada(d, {6, 5, 4, 3, 2}, 3));
    return false;
}

// RR: modulo 9 with weights 1 to 8.
bool validarRR(const QString& d)
{
    return d.size() == 9 && d.startsWith(u"24")
           && Digito(d, 8) == SomaPonderada(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

bool validarRS(const QString& d)
{
    return d.size() == 10 && Digito(d, 9) == dvPadrao(SomaPonderada(d, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// SP: the check digits are the last digit of the remainder modulo 11.
int dvSP(int soma)
{
    return soma % 11 % 10;
}

// SP trade and industry: 12 digits, check digits at the 9th and 12th positions.
bool validarSP(const QString& d)
{
    if (d.size() != 12)
        return false;
    const int dv1 = dvSP(SomaPonderada(d, {1, 3, 4, 5, 6, 7, 8, 10}));
    const int dv2 = dvSP(SomaPonderada(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return Digito(d, 8) == dv1 && Digito(d, 11) == dv2;
}

// SP rural producer: "P" followed by 12 digits, one check digit at the 9th.
bool validarSPRural(const QString& d)
{
    return d.size() == 12 && SoDigitos(d)
           && Digito(d, 8) == dvSP(SomaPonderada(d, {1, 3, 4, 5, 6, 7, 8, 10}));
}

// TO: 9 digits, or the older 11 digits whose 3rd and 4th (01, 02, 03 or 99) are left out of the
// computation.
bool validarTO(const QString& d)
{
    if (d.size() == 9)
        return noveDigitosPadrao(d);
    if (d.size() == 11) {
        const QString tipo = d.mid(2, 2);
        if (tipo != u"01" && tipo != u"02" && tipo != u"03" && tipo != u"99")
            return false;
        return noveDigitosPadrao(d.left(2) + d.mid(4));
    }
    return false;
}

const QHash<QString, Rotina>& rotinas()
{
    static const QHash<QString, Rotina> tabela = {
        {QStringLiteral("AC"), validarAC},          {QStringLiteral("AL"), validarAL},
        {QStringLiteral("AP"), validarAP},          {QStringLiteral("AM"), validarAM},
        {QStringLiteral("BA"), validarBA},          {QStringLiteral("CE"), noveDigitosPadrao},
        {QStringLiteral("DF"), validarDF},          {QStringLiteral("ES"), noveDigitosPadrao},
        {QStringLiteral("GO"), validarGO},          {QStringLiteral("MA"), validarMA},
        {QStringLiteral("MT"), validarMT},          {QStringLiteral("MS"), noveDigitosPadrao},
        {QStringLiteral("MG"), validarMG},          {QStringLiteral("PA"), validarPA},
        {QStringLiteral("PB"), noveDigitosPadrao},  {QStringLiteral("PR"), validarPR},
        {QStringLiteral("PE"), validarPE},          {QStringLiteral("PI"), noveDigitosPadrao},
        {QStringLiteral("RJ"), validarRJ},          {QStringLiteral("RN"), validarRN},
        {QStringLiteral("RS"), validarRS},          {QStringLiteral("RO"), validarRO},
        {QStringLiteral("RR"), validarRR},          {QStringLiteral("SC"), noveDigitosPadrao},
        {QStringLiteral("SP"), validarSP},          {QStringLiteral("SE"), noveDigitosPadrao},
        {QStringLiteral("TO"), validarTO},
    };
    return tabela;
}

QString semPontuacao(const QString& texto)
{
    QString resultado;
    for (const QChar c : texto) {
        if (c != u'.' && c != u'-' && c != u'/' && !c.isSpace())
            resultado.append(c);
    }
    return resultado;
}

} // namespace

bool EhIEValida(const QString& ie, const QString& uf)
{
    const auto rotina = rotinas().constFind(uf.trimmed().toUpper());
    if (rotina == rotinas().constEnd())
        return false;
    if (ie.trimmed().compare(u"ISENTO", Qt::CaseInsensitive) == 0)
        return true;
    const QString d = semPontuacao(ie);
    if (rotina.key() == u"SP" && d.startsWith(u'P', Qt::CaseInsensitive))
        return validarSPRural(d.mid(1));
    return SoDigitos(d) && (*rotina)(d);
}
