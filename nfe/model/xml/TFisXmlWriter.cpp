#include "nfe/model/xml/TFisXmlWriter.h"

#include <algorithm>
#include <limits>

#include <QDate>
#include <QTime>

#include "nfe/model/xml/RenderizacaoCampo.h"

namespace {

int casasDecimais(TFisTipoCampo tipo)
{
    switch (tipo) {
    case TFisTipoCampo::tcDe2:
        return 2;
    case TFisTipoCampo::tcDe3:
        return 3;
    case TFisTipoCampo::tcDe4:
        return 4;
    case TFisTipoCampo::tcDe5:
        return 5;
    case TFisTipoCampo::tcDe6:
        return 6;
    case TFisTipoCampo::tcDe7:
        return 7;
    case TFisTipoCampo::tcDe8:
        return 8;
    case TFisTipoCampo::tcDe10:
        return 10;
    default:
        return 0;
    }
}

QString doisDigitos(int valor)
{
    return QString::number(valor).rightJustified(2, u'0');
}

QString textoData(const QDate& data, const QString& padrao)
{
    return QString(padrao)
        .replace(QStringLiteral("YYYY"), QString::number(data.year()).rightJustified(4, u'0'))
        .replace(QStringLiteral("MM"), doisDigitos(data.month()))
        .replace(QStringLiteral("DD"), doisDigitos(data.day()));
}

QString textoHora(const QTime& hora, bool separada)
{
    const QString separador = separada ? QStringLiteral(":") : QString();
    return doisDigitos(hora.hour()) + separador + doisDigitos(hora.minute()) + separador + doisDigitos(hora.second());
}

QDate dataDe(TDateTime valor)
{
    return valor.isNull() ? QDate(1899, 12, 30) : valor.date();
}

// The field text T of a value and whether the value counts as empty (E).
struct TCampoRenderizado
{
    QString texto;
    bool vazio = false;
};

} // namespace

TFisXmlWriter::TFisXmlWriter() = default;

TFisXmlWriter::~TFisXmlWriter() = default;

std::unique_ptr<TFisXmlWriterOptions> TFisXmlWriter::CriarOpcoes()
{
    return std::make_unique<TFisXmlWriterOptions>();
}

TXmlElemento TFisXmlWriter::CriarElementoPadrao(const QString& nome, const QString& namespaceURI,
                                                const QString& prefixo)
{
    const QString nomeCompleto = prefixo.isEmpty() ? nome : prefixo + u':' + nome;
    return FDocument.CriarElemento(nomeCompleto, namespaceURI);
}

TXmlElemento TFisXmlWriter::CriarGrupo(const QString& nome)
{
    return CriarElementoPadrao(nome, NamespaceCampos, PrefixoPadrao);
}

void TFisXmlWriter::RegistrarAlertaOcorrencias(const QString& ID, const QString& TAG, int limite,
                                               const QString& Descricao)
{
    RegistrarAlerta(ID, TAG, QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ")
                                 + QString::number(limite), Descricao);
}

void TFisXmlWriter::RegistrarAlerta(const QString& ID, const QString& TAG, const QString& Mensagem,
                                    const QString& Descricao)
{
    if (Mensagem.trimmed().isEmpty())
        return;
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
    if (Ocorrencias < 0)
        return {};
    const QString id = Aparar(ID);
    const QString tag = Aparar(TAG);
    const QString atributo = Aparar(Atributo);
    const TFisXmlWriterOptions& opcoes = Opcoes();

    TCampoRenderizado campo;
    switch (Tipo) {
    case TFisTipoCampo::tcStr:
        campo.texto = TextoSimples(Valor).trimmed();
        campo.vazio = campo.texto.isEmpty();
        break;
    case TFisTipoCampo::tcStrOrig:
        campo.texto = TextoSimples(Valor);
        campo.vazio = campo.texto.isEmpty();
        break;
    case TFisTipoCampo::tcNumStr:
        campo.texto = TextoSimples(Valor).trimmed();
        campo.vazio = campo.texto.isEmpty();
        campo.texto = campo.texto.rightJustified(Min, u'0');
        break;
    case TFisTipoCampo::tcInt:
    case TFisTipoCampo::tcInt64: {
        std::optional<qint64> inteiro = LerInteiro(Valor);
        if (inteiro && Tipo == TFisTipoCampo::tcInt
            && (*inteiro < std::numeric_limits<qint32>::min() || *inteiro > std::numeric_limits<qint32>::max()))
            inteiro.reset();
        campo.texto = QString::number(inteiro.value_or(0));
        campo.vazio = campo.texto == u"0" && Ocorrencias == 0;
        campo.texto = campo.texto.rightJustified(Min, u'0');
        break;
    }
    case TFisTipoCampo::tcEsp:
        campo.texto = Valor.isNull() ? QString() : TextoSimples(Valor).trimmed();
        campo.vazio = campo.texto.isEmpty();
        if (campo.vazio || std::any_of(campo.texto.begin(), campo.texto.end(),
                                       [](QChar c) { return c < u'0' || c > u'9'; }))
            RegistrarAlerta(id, tag, QStringLiteral("Conteúdo inválido"), Descricao);
        break;
    case TFisTipoCampo::tcDat:
    case TFisTipoCampo::tcDatCFe:
    case TFisTipoCampo::tcDatVcto: {
        const TDateTime data = LerDataHora(Valor);
        const QString padrao = Tipo == TFisTipoCampo::tcDat      ? QStringLiteral("YYYY-MM-DD")
                               : Tipo == TFisTipoCampo::tcDatCFe ? QStringLiteral("YYYYMMDD")
                                                                 : QStringLiteral("DD/MM/YYYY");
        campo.texto = textoData(dataDe(data), padrao);
        campo.vazio = dataDe(data) == QDate(1899, 12, 30);
        break;
    }
    case TFisTipoCampo::tcDatHor: {
        const TDateTime dataHora = LerDataHora(Valor);
        campo.texto = textoData(dataDe(dataHora), QStringLiteral("YYYY-MM-DD")) + u'T' + textoHora(dataHora.time(), true);
        campo.vazio = dataDe(dataHora) == QDate(1899, 12, 30);
        break;
    }
    case TFisTipoCampo::tcHor:
    case TFisTipoCampo::tcHorCFe: {
        const QTime hora = LerDataHora(Valor).time();
        campo.texto = textoHora(hora, Tipo == TFisTipoCampo::tcHor);
        campo.vazio = hora == QTime(0, 0);
        break;
    }
    case TFisTipoCampo::tcDe2:
    case TFisTipoCampo::tcDe3:
    case TFisTipoCampo::tcDe4:
    case TFisTipoCampo::tcDe5:
    case TFisTipoCampo::tcDe6:
    case TFisTipoCampo::tcDe7:
    case TFisTipoCampo::tcDe8:
    case TFisTipoCampo::tcDe10: {
        // Room for the separator.
        if (!opcoes.SuprimirDecimais) {
            ++Min;
            ++Max;
        }
        const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(Valor);
        if (!numero)
            campo.texto = QStringLiteral("0.00");
        else if (opcoes.SuprimirDecimais && numero->ehInteiro())
            campo.texto = FormatarNumeroDecimal(*numero, 0, opcoes.DecimalChar);
        else
            campo.texto = FormatarNumeroDecimal(*numero, casasDecimais(Tipo), opcoes.DecimalChar);
        campo.vazio = (!numero || numero->ehZero()) && Ocorrencias == 0;
        campo.texto = campo.texto.rightJustified(Min, u'0');
        break;
    }
    case TFisTipoCampo::tcBool:
        campo.texto = Valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case TFisTipoCampo::tcDe1:
    case TFisTipoCampo::tcDatHorCFe:
    case TFisTipoCampo::tcDatUSA:
    case TFisTipoCampo::tcBoolStr:
    case TFisTipoCampo::tcDatBol:
        break;
    }

    QString mensagem;
    if (Ocorrencias == 1 && campo.vazio && Min > 0)
        mensagem = QStringLiteral("Nenhum valor informado");
    else if (campo.texto.size() < Min && campo.texto.size() > 1)
        mensagem = QStringLiteral("Tamanho menor que o mínimo permitido");
    if (campo.texto.size() > Max)
        mensagem = QStringLiteral("Tamanho maior que o máximo permitido");
    if (!mensagem.isEmpty() && mensagem != u"Nenhum valor informado" && !campo.vazio)
        mensagem += QStringLiteral(" [") + TextoSimples(Valor) + u']';
    RegistrarAlerta(id, tag, mensagem, Descricao);

    if (opcoes.SomenteValidar)
        return {};
    if (campo.vazio)
        return Ocorrencias == 1 ? CriarElementoPadrao(tag, NamespaceCampos, PrefixoPadrao) : TXmlElemento();

    TXmlElemento elemento = CriarElementoPadrao(tag, NamespaceCampos, PrefixoPadrao);
    elemento.DefinirTexto(Normalizar ? NormalizarTextoXml(campo.texto, opcoes) : campo.texto);
    if (!atributo.isEmpty()) {
        const qsizetype igual = atributo.indexOf(u'=');
        const QString nome = (igual < 0 ? atributo : atributo.left(igual)).trimmed();
        const QString valor = igual < 0 ? QString() : atributo.mid(igual + 1).trimmed();
        elemento.DefinirAtributo(nome, valor);
    }
    return elemento;
}
