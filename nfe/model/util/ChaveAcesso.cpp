/*
 * Builds, checks and takes apart the 44-digit access key of fiscal documents. GerarChaveAcesso
 * joins zero-padded fields and appends a check digit from dvChave, which ValidarChaveAcesso and
 * CalcularDVChave also use. The Extrair functions read fixed positions, some chosen by the model
 * in positions 21-22. Random codes come from one process-wide replaceable source:
 * DefinirFonteAleatoriaDFe installs a pointer that FonteAleatoriaDFe prefers to the system
 * generator, and codes are redrawn until ValidarCodigoNumerico accepts them.
 */
#include "nfe/model/util/ChaveAcesso.h"

#include <algorithm>
#include <array>

#include <QRandomGenerator>

#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "platform/money/Errors.h"

using namespace DigitosDFe;

namespace {

class FonteSistema final : public IFonteAleatoriaDFe
{
public:
    // Returns a value from 0 up to limite - 1.
    quint32 Sortear(quint32 limite) override { return QRandomGenerator::system()->bounded(limite); }
};

FonteSistema& fonteSistema()
{
    static FonteSistema fonte;
    return fonte;
}

IFonteAleatoriaDFe*& fonteAtual()
{
    // This is a non-owning pointer, so an installed source must outlive its use until it is
    // replaced or set back to nullptr.
    static IFonteAleatoriaDFe* fonte = nullptr;
    return fonte;
}

// The last entry is written 1234567 because 01234567 read as an int loses its leading zero.
// ProibidosSete ends with 123456 for the same reason.
constexpr std::array ProibidosOito = {0,        11111111, 22222222, 33333333, 44444444,
                                      55555555, 66666666, 77777777, 88888888, 99999999,
                                      12345678, 23456789, 34567890, 45678901, 56789012,
                                      67890123, 78901234, 89012345, 90123456, 1234567};

constexpr std::array ProibidosSete = {0,       1111111, 2222222, 3333333, 4444444,
                                      5555555, 6666666, 7777777, 8888888, 9999999,
                                      1234567, 2345678, 3456789, 4567890, 5678901,
                                      6789012, 7890123, 8901234, 9012345, 123456};

QString preencher(int valor, int n)
{
    return PreencherZerosEsquerda(QString::number(valor), n);
}

// Check digit of the key: weights 2 to 9 repeating from the rightmost of the 43 digits.
int dvChave(QStringView digitos)
{
    // Key digit i is multiplied by the digit at i in this string, so the first key digit gets
    // weight 4 and the 43rd gets 2.
    static constexpr QStringView Pesos = u"4329876543298765432987654329876543298765432";
    int soma = 0;
    for (qsizetype i = 0; i < 43; ++i)
        soma += Digito(digitos, i) * Digito(Pesos, i);
    return DigitoModulo11(soma);
}

// A piece of the key read as a number; 0 when it is no number.
int numeroOuZero(const QString& texto)
{
    bool ok = false;
    const int valor = texto.toInt(&ok);
    return ok ? valor : 0;
}

int modeloDosDigitos(const QString& digitos)
{
    return numeroOuZero(digitos.mid(20, 2));
}

} // namespace

IFonteAleatoriaDFe& FonteAleatoriaDFe()
{
    IFonteAleatoriaDFe* fonte = fonteAtual();
    return fonte ? *fonte : fonteSistema();
}

void DefinirFonteAleatoriaDFe(IFonteAleatoriaDFe* fonte)
{
    fonteAtual() = fonte;
}

QString GerarChaveAcesso(int cUF, TDateTime dEmi, const QString& CNPJCPF, int serie, int nNF,
                         int tpEmis, int cNF, int modelo, int site)
{
    // Both -1 and 0 lead to a drawn code. A value below -1 becomes 0 only after the draw check, so
    // cNF -5 puts "00000000" in the key.
    if (cNF == -1)
        cNF = 0;
    if (cNF == 0)
        cNF = GerarCodigoAleatorioDFe(nNF, 8);
    if (cNF < -1)
        cNF = 0;

    // The zero date is day 0 of the calendar, 30/12/1899.
    const QDate data = dEmi.isNull() ? QDate(1899, 12, 30) : dEmi.date();
    // Field widths are 2 + 2 + 2 + 14 + 2 + 3 + 9 + 1 digits, and with the 8 code digits that
    // makes the 43 digits before the check digit.
    QString chave = preencher(cUF, 2) + preencher(data.year() % 100, 2) + preencher(data.month(), 2)
                    + PreencherZerosEsquerda(SomenteDigitos(CNPJCPF), 14) + preencher(modelo, 2)
                    + preencher(serie, 3) + preencher(nNF, 9) + preencher(tpEmis, 1);
    // With a site, its digit takes the first code position and cNF keeps 7 digits, e.g. site 1 and
    // cNF 42 give "10000042".
    if (site == -1)
        chave += preencher(cNF, 8);
    else
        chave += preencher(site, 1) + preencher(cNF, 7);
    return chave + QString::number(dvChave(chave));
}

int GerarCodigoAleatorioDFe(int nNF, int digitos)
{
    return GerarCodigoAleatorioDFe(nNF, digitos, FonteAleatoriaDFe());
}

int GerarCodigoAleatorioDFe(int nNF, int digitos, IFonteAleatoriaDFe& fonte)
{
    // The limit is the number made of `digitos` nines; the code stays below it.
    quint32 limite = 0;
    // digitos is clamped to 1..9 here but passed unclamped to ValidarCodigoNumerico. For 8, limite
    // is 99999999, so codes range from 0 to 99999998.
    for (int i = 0; i < std::clamp(digitos, 1, 9); ++i)
        limite = limite * 10 + 9;
    // The loop ends only on an accepted code, so a source that returns nothing but refused values
    // never lets it finish.
    for (;;) {
        const int codigo = static_cast<int>(fonte.Sortear(limite));
        if (ValidarCodigoNumerico(codigo, nNF, digitos))
            return codigo;
    }
}

bool ValidarCodigoNumerico(int codigo, int nNF, int digitos)
{
    if (codigo == nNF)
        return false;
    const auto proibido = [codigo](const auto& tabela) {
        return std::find(tabela.begin(), tabela.end(), codigo) != tabela.end();
    };
    if (digitos == 8)
        return !proibido(ProibidosOito);
    if (digitos == 7)
        return !proibido(ProibidosSete);
    // Digit counts other than 7 and 8 only refuse a code equal to nNF.
    return true;
}

bool ValidarChaveAcesso(const QString& chave)
{
    const QString d = SomenteDigitos(chave);
    // Separators are dropped first, so a key formatted with blanks is accepted.
    if (d.size() != 44)
        return false;
    if (dvChave(d) != Digito(d, 43))
        return false;
    // Positions 1-2 hold the UF and 3-6 the year and month.
    if (!ValidarCodigoUF(d.left(2).toInt()) || !ValidarAAMM(d.mid(2, 4)))
        return false;
    const QString documento = ExtrairCNPJCPFChave(d);
    // An 11-character document is validated as a CPF, anything else as a CNPJ.
    return documento.size() == 11 ? EhCPFValido(documento) : EhCNPJValido(documento);
}

bool CalcularDVChave(const QString& chave, int& digito)
{
    // Unlike ValidarChaveAcesso, no separators are removed here, and digito is left untouched when
    // false is returned.
    if (chave.size() != 43 || !SoDigitos(chave))
        return false;
    digito = dvChave(chave);
    return true;
}

QString FormatarChaveAcesso(const QString& chave)
{
    const QString d = SomenteDigitos(chave);
    QString resultado;
    // A 44-digit key gives 11 groups of four with 10 blanks between them.
    for (qsizetype i = 0; i < d.size(); i += 4) {
        if (i > 0)
            resultado += u' ';
        resultado += d.mid(i, 4);
    }
    return resultado;
}

QString ExtrairModeloChave(const QString& chave)
{
    // Positions are taken from the text as given, so a key with blanks yields the wrong characters
    // here and in ExtrairCNPJCPFChave.
    return chave.mid(20, 2);
}

int ExtrairUFChave(const QString& chave)
{
    return numeroOuZero(SomenteDigitos(chave).left(2));
}

QString ExtrairCNPJCPFChave(const QString& chave)
{
    const int modelo = numeroOuZero(ExtrairModeloChave(chave));
    const int serie = ExtrairSerieChave(chave);
    const int tpEmis = ExtrairTipoEmissaoChave(chave);
    const int c30 = numeroOuZero(chave.mid(29, 1));

    bool cpf = false;
    switch (modelo) {
    case 55:
    case 65:
        // For models 55 and 65, emission type 3 decides by the 30th character being 2. Otherwise,
        // series 910 to 969 mark a CPF.
        cpf = tpEmis == 3 ? c30 == 2 : serie >= 910 && serie <= 969;
        break;
    case 57:
        cpf = tpEmis == 3;
        break;
    case 58:
        cpf = serie >= 920 && serie <= 969;
        break;
    default:
        break;
    }
    // A CPF is the last 11 digits of the 14-digit field that starts at index 6.
    return cpf ? chave.mid(9, 11) : chave.mid(6, 14);
}

int ExtrairSerieChave(const QString& chave)
{
    const QString d = SomenteDigitos(chave);
    // Model 59 keeps a 9-digit series at the same place where other models keep 3 digits.
    return numeroOuZero(d.mid(20, 2) == u"59" ? d.mid(22, 9) : d.mid(22, 3));
}

int ExtrairCodigoChave(const QString& chave)
{
    const QString d = SomenteDigitos(chave);
    bool ok = false;
    const int modelo = d.mid(20, 2).toInt(&ok);
    // Unlike the other extractors, which fall back to 0, a non-numeric model here raises
    // ConversionError.
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(d.mid(20, 2)));
    switch (modelo) {
    case 59:
        return numeroOuZero(d.mid(37, 6));
    case 62:
    case 66:
    case 99:
        return numeroOuZero(d.mid(36, 7));
    default:
        return numeroOuZero(d.mid(35, 8));
    }
}

int ExtrairTipoEmissaoChave(const QString& chave)
{
    const QString d = SomenteDigitos(chave);
    // Model 59 keys have no emission type, so this returns 0 for them.
    if (modeloDosDigitos(d) == 59)
        return 0;
    return numeroOuZero(d.mid(34, 1));
}

int ExtrairDigitoChave(const QString& chave)
{
    const QString d = SomenteDigitos(chave);
    return d.isEmpty() ? 0 : Digito(d, d.size() - 1);
}

QString FormatarNumeroDocumentoFiscal(const QString& numero)
{
    // For example, "123456" pads to "000123456" and prints as "000.123.456".
    const QString n = PreencherZerosEsquerda(numero.trimmed(), 9);
    return n.left(3) + u'.' + n.mid(3, 3) + u'.' + n.mid(6, 3);
}
