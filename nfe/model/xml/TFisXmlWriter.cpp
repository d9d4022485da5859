/*
 * Emits fiscal XML fields as elements of the writer's document, checking each value's size and
 * content and recording an alert, built from the options' FormatoAlerta, for each problem found.
 * Text fields take a fast path that repeats the general routine's checks and hands every case that
 * would raise an alert to that routine, which words the alert. Decimals are first written as ASCII
 * from a scaled value, and the general routine is used whenever that path declines. The scratch
 * members FCampo, FNormalizado and FTextoUtf8 are overwritten by every field emitted.
 */
#include "nfe/model/xml/TFisXmlWriter.h"

#include <algorithm>

#include "nfe/model/xml/EscritaDecimal.h"

TFisXmlWriter::TFisXmlWriter() = default;

TFisXmlWriter::~TFisXmlWriter() = default;

std::unique_ptr<TFisXmlWriterOptions> TFisXmlWriter::CriarOpcoes()
{
    return std::make_unique<TFisXmlWriterOptions>();
}

TXmlElemento TFisXmlWriter::CriarElementoComPrefixo(const QString& nome, const QString& namespaceURI,
                                                    const QString& prefixo)
{
    return FDocument.CriarElemento(prefixo + u':' + nome, namespaceURI);
}

TXmlElemento TFisXmlWriter::CriarGrupo(const QString& nome)
{
    // Groups use the same namespace and prefix as fields.
    return CriarElementoPadrao(nome, NamespaceCampos, PrefixoPadrao);
}

void TFisXmlWriter::RegistrarAlertaOcorrencias(const QString& ID, const QString& TAG, int limite,
                                               const QString& Descricao)
{
    // For a limit of 10 the message ends with "Máximo 10".
    RegistrarAlerta(ID, TAG, QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ")
                                 + QString::number(limite), Descricao);
}

void TFisXmlWriter::RegistrarAlerta(const QString& ID, const QString& TAG, const QString& Mensagem,
                                    const QString& Descricao)
{
    // An empty or blank message records nothing, so callers may pass one unconditionally.
    if (Mensagem.trimmed().isEmpty())
        return;
    // Placeholders are replaced in turn, so text inserted for an earlier one is also scanned by
    // the later replacements.
    QString alerta = Opcoes().FormatoAlerta;
    alerta.replace(QStringLiteral("%TAG%"), TAG);
    alerta.replace(QStringLiteral("%ID%"), ID);
    alerta.replace(QStringLiteral("%MSG%"), Mensagem);
    alerta.replace(QStringLiteral("%DESCRICAO%"), Descricao.trimmed());
    ListaDeAlertas.append(alerta);
}

TXmlElemento TFisXmlWriter::EmitirCampo(TFisTipoCampo Tipo, const QString& ID, const QString& TAG, int Min,
                                        int Max, int Ocorrencias, const QVariant& Valor, const QString& Descricao,
                                        bool Normalizar, const QString& Atributo)
{
    // A negative count emits nothing and raises no alert.
    if (Ocorrencias < 0)
        return {};
    const TFisXmlWriterOptions& opcoes = Opcoes();
    // Room for the separator.
    if (EhTipoDecimal(Tipo) && !opcoes.SuprimirDecimais) {
        ++Min;
        ++Max;
    }
    TCampoRenderizado& campo = FCampo;
    RenderizarCampo(Tipo, Valor, Min, Ocorrencias, opcoes, campo);
    if (Tipo == TFisTipoCampo::tcEsp
        && (campo.vazio || std::any_of(campo.texto.begin(), campo.texto.end(), [](QChar c) { return c < u'0' || c > u'9'; })))
        RegistrarAlerta(Aparar(ID), Aparar(TAG), QStringLiteral("Conteúdo inválido"), Descricao);

    const qsizetype tamanho = campo.Tamanho();
    QString mensagem;
    // The too-long message is assigned last, so it wins over the other two; too-short fires only
    // above one character, so with Min 3 a length of 1 raises nothing.
    if (Ocorrencias == 1 && campo.vazio && Min > 0)
        mensagem = QStringLiteral("Nenhum valor informado");
    else if (tamanho < Min && tamanho > 1)
        mensagem = QStringLiteral("Tamanho menor que o mínimo permitido");
    if (tamanho > Max)
        mensagem = QStringLiteral("Tamanho maior que o máximo permitido");
    if (!mensagem.isEmpty()) {
        // The value is quoted in brackets for size problems of a non-empty field.
        if (mensagem != u"Nenhum valor informado" && !campo.vazio)
            mensagem += QStringLiteral(" [") + TextoSimples(Valor) + u']';
        RegistrarAlerta(Aparar(ID), Aparar(TAG), mensagem, Descricao);
    }

    // In validation-only mode alerts are still recorded, but no element is made.
    if (opcoes.SomenteValidar)
        return {};
    // An empty field becomes an empty element only when it occurs exactly once; with 0 or more
    // than 1 occurrence it is left out.
    if (campo.vazio)
        return Ocorrencias == 1 ? CriarCampo(TAG) : TXmlElemento();

    TXmlElemento elemento = CriarCampo(TAG);
    TextoDoCampoUtf8(campo, Normalizar, opcoes, FNormalizado, FTextoUtf8);
    elemento.DefinirTextoUtf8(FTextoUtf8);
    DefinirAtributoDoCampo(elemento, Atributo);
    return elemento;
}

TXmlElemento TFisXmlWriter::CriarCampo(const QString& TAG)
{
    // Aparar is skipped when neither end of the tag is a blank or control character.
    const bool aparado = !TAG.isEmpty() && TAG.front().unicode() > 32 && TAG.back().unicode() > 32;
    if (aparado)
        return CriarElementoPadrao(TAG, NamespaceCampos, PrefixoPadrao);
    return CriarElementoPadrao(Aparar(TAG), NamespaceCampos, PrefixoPadrao);
}

void TFisXmlWriter::DefinirAtributoDoCampo(TXmlElemento& elemento, const QString& Atributo)
{
    if (Atributo.isEmpty())
        return;
    // Splits at the first '=', so "a = b=c" gives name "a" and value "b=c"; with no '=' the whole
    // text is the name and the value is empty.
    const QString atributo = Aparar(Atributo);
    if (atributo.isEmpty())
        return;
    const qsizetype igual = atributo.indexOf(u'=');
    const QString nome = (igual < 0 ? atributo : atributo.left(igual)).trimmed();
    const QString valor = igual < 0 ? QString() : atributo.mid(igual + 1).trimmed();
    elemento.DefinirAtributo(nome, valor);
}

TXmlElemento TFisXmlWriter::EmitirTextoPeloGeral(TFisTipoCampo Tipo, const QString& ID, const QString& TAG,
                                                 int Min, int Max, int Ocorrencias, const QString& Valor,
                                                 const QString& Descricao, bool Normalizar, const QString& Atributo)
{
    return EmitirCampo(Tipo, ID, TAG, Min, Max, Ocorrencias, QVariant(Valor), Descricao, Normalizar, Atributo);
}

TXmlElemento TFisXmlWriter::EmitirCampo(TFisTipoCampo Tipo, const QString& ID, const QString& TAG, int Min,
                                        int Max, int Ocorrencias, const QString& Valor, const QString& Descricao,
                                        bool Normalizar, const QString& Atributo)
{
    using enum TFisTipoCampo;
    if (Ocorrencias < 0)
        return {};
    // Only the text types take the fast path below.
    if (Tipo != tcStr && Tipo != tcStrOrig && Tipo != tcNumStr && Tipo != tcEsp)
        return EmitirTextoPeloGeral(Tipo, ID, TAG, Min, Max, Ocorrencias, Valor, Descricao, Normalizar, Atributo);
    // Rendered as the general routine renders a text: trimmed but for tcStrOrig, zeros in front of
    // tcNumStr up to the minimum size.
    QStringView texto = Valor;
    // A text that starts and ends with a printable ASCII character other than a blank has nothing
    // to trim.
    const auto semBrancoNaPonta = [](char16_t c) { return c > 32 && c < 127; };
    if (Tipo != tcStrOrig && !texto.isEmpty()
        && !(semBrancoNaPonta(texto.front().unicode()) && semBrancoNaPonta(texto.back().unicode())))
        texto = texto.trimmed();
    const bool vazio = texto.isEmpty();
    // For example, tcNumStr with Min 5 and "42" gives 3 zeros and a length of 5.
    const qsizetype zeros = Tipo == tcNumStr ? std::max<qsizetype>(0, Min - texto.size()) : 0;
    const qsizetype tamanho = zeros + texto.size();
    // A field with an alert takes the general routine, which words it.
    if ((Ocorrencias == 1 && vazio && Min > 0) || (tamanho < Min && tamanho > 1) || tamanho > Max
        || (Tipo == tcEsp && (vazio || std::any_of(texto.begin(), texto.end(), [](QChar c) { return c < u'0' || c > u'9'; }))))
        return EmitirTextoPeloGeral(Tipo, ID, TAG, Min, Max, Ocorrencias, Valor, Descricao, Normalizar, Atributo);
    const TFisXmlWriterOptions& opcoes = Opcoes();
    if (opcoes.SomenteValidar)
        return {};
    if (vazio)
        return Ocorrencias == 1 ? CriarCampo(TAG) : TXmlElemento();

    TXmlElemento elemento = CriarCampo(TAG);
    TCampoRenderizado& campo = FCampo;
    // FCampo holds a view into Valor only for this call; it is cleared again below so that no view
    // outlives the caller's string.
    campo.texto = texto;
    campo.zeros = zeros;
    campo.vazio = false;
    // A short text that normalisation keeps as it is goes through a buffer on the stack.
    char curto[128];
    // On success TextoDoCampoComoEsta has written exactly tamanho bytes, zeros included, into
    // curto; otherwise the general UTF-8 conversion into FTextoUtf8 is used.
    if (tamanho <= static_cast<qsizetype>(sizeof curto) && TextoDoCampoComoEsta(campo, Normalizar, opcoes, curto)) {
        elemento.DefinirTextoUtf8(std::string_view(curto, static_cast<std::size_t>(tamanho)));
    } else {
        TextoDoCampoUtf8(campo, Normalizar, opcoes, FNormalizado, FTextoUtf8);
        elemento.DefinirTextoUtf8(FTextoUtf8);
    }
    campo.texto = {};
    DefinirAtributoDoCampo(elemento, Atributo);
    return elemento;
}

TXmlElemento TFisXmlWriter::EmitirDecimal(TFisTipoCampo Tipo, const QString& ID, const QString& TAG, int Min,
                                          int Max, int Ocorrencias, Currency Valor, const QString& Descricao)
{
    bool geral = false;
    // geral reports that the fast path declined, and the value is then emitted by the general
    // routine as a QVariant.
    const TXmlElemento elemento = EmitirEscalado(Tipo, TAG, Min, Max, Ocorrencias, DecimalEscalado(Valor), geral);
    if (!geral)
        return elemento;
    return EmitirDecimalPeloGeral(Tipo, ID, TAG, Min, Max, Ocorrencias, QVariant::fromValue(Valor), Descricao);
}

TXmlElemento TFisXmlWriter::EmitirDecimal(TFisTipoCampo Tipo, const QString& ID, const QString& TAG, int Min,
                                          int Max, int Ocorrencias, double Valor, const QString& Descricao)
{
    bool geral = false;
    const TXmlElemento elemento = EmitirEscalado(Tipo, TAG, Min, Max, Ocorrencias, DecimalEscalado(Valor), geral);
    if (!geral)
        return elemento;
    return EmitirDecimalPeloGeral(Tipo, ID, TAG, Min, Max, Ocorrencias, QVariant(Valor), Descricao);
}

TXmlElemento TFisXmlWriter::EmitirDecimalPeloGeral(TFisTipoCampo Tipo, const QString& ID, const QString& TAG, int Min,
                                                   int Max, int Ocorrencias, const QVariant& Valor,
                                                   const QString& Descricao)
{
    return EmitirCampo(Tipo, ID, TAG, Min, Max, Ocorrencias, Valor, Descricao);
}

TXmlElemento TFisXmlWriter::EmitirEscalado(TFisTipoCampo Tipo, const QString& TAG, int Min, int Max, int Ocorrencias,
                                           const TDecimalEscalado& numero, bool& geral)
{
    if (Ocorrencias < 0)
        return {};
    const TFisXmlWriterOptions& opcoes = Opcoes();
    const char16_t separador = opcoes.DecimalChar.unicode();
    // The fast path needs a decimal type, a non-negative scale and a separator from 33 to 126, so
    // the text it writes is plain ASCII.
    if (!EhTipoDecimal(Tipo) || numero.escala < 0 || separador <= 32 || separador >= 127) {
        geral = true;
        return {};
    }
    if (!opcoes.SuprimirDecimais) {
        ++Min;
        ++Max;
    }
    // The number is written at the end of the buffer, then the zeros in front of it
    // (right-justification to the minimum size).
    char texto[64];
    char* const fim = texto + sizeof texto;
    // The number is written backwards ending at fim, and its first character is returned.
    char* const numeroInicio = EscreverDecimalAscii(numero, Tipo, opcoes, fim);
    const auto tamanhoNumero = static_cast<int>(fim - numeroInicio);
    // For example, Min 6, which includes the separator, and "1.50" give 2 zeros, producing
    // "001.50".
    const int zeros = std::max(0, Min - tamanhoNumero);
    // A text longer than its size takes EmitirCampo, for the alert. None other can arise: the
    // zeros make the text as long as its minimum, and a field counts as empty only when optional.
    if (zeros + tamanhoNumero > Max || zeros > 16) {
        geral = true;
        return {};
    }
    // A zero of either sign in a field with no required occurrence is left out.
    if (opcoes.SomenteValidar || (numero.magnitude == 0 && Ocorrencias == 0))
        return {};
    TXmlElemento elemento = CriarCampo(TAG);
    char* inicio = numeroInicio - zeros;
    std::fill(inicio, numeroInicio, '0');
    // Digits, sign and an ASCII separator: what normalisation keeps as it is.
    elemento.DefinirTextoUtf8(std::string_view(inicio, static_cast<std::size_t>(zeros + tamanhoNumero)));
    return elemento;
}
