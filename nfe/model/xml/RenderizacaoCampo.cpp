#include "nfe/model/xml/RenderizacaoCampo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <QDate>
#include <QDateTime>

#include "nfe/model/xml/TFisXmlWriterOptions.h"
#include "platform/money/Currency.h"

namespace {

bool ehTipoInteiro(int tipo)
{
    switch (tipo) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool ehTipoReal(int tipo)
{
    return tipo == QMetaType::Double || tipo == QMetaType::Float;
}

TNumeroDecimal deInteiro(bool negativo, unsigned long long magnitude)
{
    TNumeroDecimal numero;
    numero.negativo = negativo && magnitude != 0;
    numero.inteiro = QByteArray::number(magnitude);
    return numero;
}

std::optional<TNumeroDecimal> deDouble(double valor)
{
    if (!std::isfinite(valor))
        return std::nullopt;
    // Shortest text that reads back as the same double, in plain (not exponent) notation.
    std::array<char, 400> buffer{};
    const auto [fim, erro] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(valor),
                                           std::chars_format::fixed);
    if (erro != std::errc())
        return std::nullopt;
    const QByteArray texto(buffer.data(), fim - buffer.data());
    TNumeroDecimal numero;
    const qsizetype ponto = texto.indexOf('.');
    numero.inteiro = ponto < 0 ? texto : texto.left(ponto);
    numero.fracao = ponto < 0 ? QByteArray() : texto.mid(ponto + 1);
    numero.negativo = valor < 0 && !numero.ehZero();
    return numero;
}

TNumeroDecimal deCurrency(Currency valor)
{
    const std::int64_t bruto = valor.raw();
    const unsigned long long magnitude = bruto < 0 ? 0ULL - static_cast<unsigned long long>(bruto)
                                                   : static_cast<unsigned long long>(bruto);
    TNumeroDecimal numero;
    numero.negativo = bruto < 0;
    numero.inteiro = QByteArray::number(magnitude / Currency::Escala);
    numero.fracao = QByteArray::number(magnitude % Currency::Escala).rightJustified(Currency::CasasDecimais, '0');
    return numero;
}

std::optional<TNumeroDecimal> deTexto(const QString& valor)
{
    const QByteArray texto = valor.trimmed().toLatin1();
    qsizetype i = 0;
    TNumeroDecimal numero;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '-' || texto[i] == '+'))
        negativo = texto[i++] == '-';
    const qsizetype inicioInteiro = i;
    while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9')
        ++i;
    if (i == inicioInteiro)
        return std::nullopt;
    numero.inteiro = texto.mid(inicioInteiro, i - inicioInteiro);
    if (i < texto.size() && texto[i] == '.') {
        const qsizetype inicioFracao = ++i;
        while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9')
            ++i;
        numero.fracao = texto.mid(inicioFracao, i - inicioFracao);
    }
    if (i != texto.size())
        return std::nullopt;
    numero.negativo = negativo && !numero.ehZero();
    return numero;
}

// Adds one to the last digit, carrying to the left ("199" gives "200", "99" gives "100").
QByteArray incrementar(QByteArray digitos)
{
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        if (digitos[i] != '9') {
            digitos[i] = static_cast<char>(digitos[i] + 1);
            return digitos;
        }
        digitos[i] = '0';
    }
    return '1' + digitos;
}


// Windows-1252 code of a Unicode character; -1 when the code page has none.
int codigoWindows1252(char32_t caractere)
{
    static constexpr std::array<char16_t, 32> Faixa80 = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (caractere < 0x80 || (caractere >= 0xA0 && caractere <= 0xFF))
        return static_cast<int>(caractere);
    for (std::size_t i = 0; i < Faixa80.size(); ++i) {
        if (Faixa80[i] != 0 && Faixa80[i] == caractere)
            return 0x80 + static_cast<int>(i);
    }
    return -1;
}

// The plain-ASCII letter of a Windows-1252 code from 192 to 255; the code itself below that.
char16_t semAcento(int codigo)
{
    static constexpr char Letras[] = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
    return codigo >= 192 && codigo <= 255 ? static_cast<char16_t>(Letras[codigo - 192]) : static_cast<char16_t>(codigo);
}

QString paraAscii(const QString& texto)
{
    QString resultado;
    resultado.reserve(texto.size());
    for (const char32_t caractere : texto.toUcs4()) {
        const int codigo = codigoWindows1252(caractere);
        const char16_t letra = codigo < 0 ? u'?' : semAcento(codigo);
        const bool aceito = letra == 8 || letra == 10 || letra == 13 || (letra >= 32 && letra <= 126);
        resultado.append(aceito ? QChar(letra) : QChar(u' '));
    }
    return resultado;
}

} // namespace

QString Aparar(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

bool TNumeroDecimal::ehZero() const
{
    const auto soZeros = [](const QByteArray& digitos) {
        return std::all_of(digitos.begin(), digitos.end(), [](char c) { return c == '0'; });
    };
    return soZeros(inteiro) && soZeros(fracao);
}

bool TNumeroDecimal::ehInteiro() const
{
    return std::all_of(fracao.begin(), fracao.end(), [](char c) { return c == '0'; });
}

std::optional<TNumeroDecimal> LerNumeroDecimal(const QVariant& valor)
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::fromType<Currency>().id())
        return deCurrency(valor.value<Currency>());
    if (ehTipoReal(tipo))
        return deDouble(valor.toDouble());
    if (tipo == QMetaType::ULongLong || tipo == QMetaType::ULong || tipo == QMetaType::UInt)
        return deInteiro(false, valor.toULongLong());
    if (ehTipoInteiro(tipo)) {
        const qint64 inteiro = valor.toLongLong();
        return deInteiro(inteiro < 0, inteiro < 0 ? 0ULL - static_cast<unsigned long long>(inteiro)
                                                  : static_cast<unsigned long long>(inteiro));
    }
    if (tipo == QMetaType::QString)
        return deTexto(valor.toString());
    return std::nullopt;
}

QString FormatarNumeroDecimal(const TNumeroDecimal& numero, int casas, QChar separador)
{
    QByteArray fracao = numero.fracao;
    if (fracao.size() < casas + 1)
        fracao = fracao.leftJustified(casas + 1, '0');
    QByteArray mantidos = numero.inteiro + fracao.left(casas);
    const QByteArray cauda = fracao.mid(casas);
    // NBR 5891, applied once to the whole tail.
    bool sobe = cauda[0] > '5';
    if (cauda[0] == '5') {
        const bool restoNaoNulo = std::any_of(cauda.begin() + 1, cauda.end(), [](char c) { return c != '0'; });
        sobe = restoNaoNulo || ((mantidos.back() - '0') % 2 != 0);
    }
    if (sobe)
        mantidos = incrementar(mantidos);
    QByteArray parteInteira = mantidos.left(mantidos.size() - casas);
    while (parteInteira.size() > 1 && parteInteira[0] == '0')
        parteInteira.remove(0, 1);
    const QByteArray parteFracao = mantidos.right(casas);
    const bool zero = std::all_of(mantidos.begin(), mantidos.end(), [](char c) { return c == '0'; });
    QString texto = QString::fromLatin1(parteInteira);
    if (casas > 0)
        texto += separador + QString::fromLatin1(parteFracao);
    return numero.negativo && !zero ? u'-' + texto : texto;
}

std::optional<qint64> LerInteiro(const QVariant& valor)
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::QString) {
        bool ok = false;
        const qint64 inteiro = valor.toString().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(inteiro) : std::nullopt;
    }
    if (ehTipoInteiro(tipo)) {
        if ((tipo == QMetaType::ULongLong || tipo == QMetaType::ULong)
            && valor.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return valor.toLongLong();
    }
    const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(valor);
    if (!numero || !numero->ehInteiro() || numero->inteiro.size() > 18)
        return std::nullopt;
    const qint64 magnitude = numero->inteiro.toLongLong();
    return numero->negativo ? -magnitude : magnitude;
}

TDateTime LerDataHora(const QVariant& valor)
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::fromType<TDateTime>().id())
        return valor.value<TDateTime>();
    if (ehTipoReal(tipo))
        return TDateTime(valor.toDouble());
    if (tipo == QMetaType::QDate)
        return TDateTime::fromDate(valor.toDate());
    if (tipo == QMetaType::QDateTime)
        return TDateTime::fromDateTime(valor.toDateTime());
    return TDateTime();
}

QString TextoSimples(const QVariant& valor)
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::QString)
        return valor.toString();
    if (tipo == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (tipo == QMetaType::fromType<TDateTime>().id())
        return QString::number(valor.value<TDateTime>().value());
    if (const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(valor)) {
        QByteArray fracao = numero->fracao;
        while (fracao.endsWith('0'))
            fracao.chop(1);
        const QString texto = QString::fromLatin1(fracao.isEmpty() ? numero->inteiro : numero->inteiro + '.' + fracao);
        return numero->negativo ? u'-' + texto : texto;
    }
    return valor.toString();
}

QString FormatarVersaoXml(double versao)
{
    const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(QVariant(versao));
    return numero ? FormatarNumeroDecimal(*numero, 2, u'.') : QStringLiteral("0.00");
}

QString NormalizarTextoXml(const QString& entrada, const TFisXmlWriterOptions& opcoes)
{
    QString texto = opcoes.RetirarAcentos ? paraAscii(entrada) : entrada;
    if (opcoes.RetirarEspacos) {
        while (texto.contains(QStringLiteral("  ")))
            texto.replace(QStringLiteral("  "), QStringLiteral(" "));
    }
    if (!Aparar(texto).isEmpty()) {
        texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        texto.replace(u'\r', u'\n');
        if (opcoes.QuebraLinha != u"\n")
            texto.replace(u'\n', opcoes.QuebraLinha);
    }
    return Aparar(texto);
}
