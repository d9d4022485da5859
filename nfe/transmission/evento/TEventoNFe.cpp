/*
 * Writes the envEvento batch XML from the Evento list and reads a saved event back into that list.
 * GerarXml resets the document and alerts, then for each event builds the ID, the author, the key,
 * the UF-offset date-time and the body. Problems such as a bad key, CNPJ or CPF, a short ID or too
 * many events are recorded as alerts, and the fields are still written. Reading checks that the
 * root is an event, parses it with TRetEventoNFe and appends one new item with the event and its
 * first answer.
 */
#include "nfe/transmission/evento/TEventoNFe.h"

#include <QFile>
#include <QRegularExpression>

#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/transmission/evento/TRetEventoNFe.h"

namespace {

using enum TFisTipoCampo;

const QString NamespaceNFe = QString::fromUtf16(NAMESPACE_NFE);
// Beyond 20 events only an alert is recorded; every event is still written to the batch.
constexpr int MaximoEventos = 20;

// The recipient's manifestations keep the full 14-digit document in GerarAutor even for a CPF
// issuer's series.
bool ehManifestacao(TFisTipoEvento tipo)
{
    switch (tipo) {
    case TFisTipoEvento::teManifDestConfirmacao:
    case TFisTipoEvento::teManifDestCiencia:
    case TFisTipoEvento::teManifDestDesconhecimento:
    case TFisTipoEvento::teManifDestOperNaoRealizada:
        return true;
    default:
        return false;
    }
}

// False for a text that parses and whose root is no event (procEventoNFe, envEvento, evento,
// NFeDFe), and for a text without any element; a text that does not parse is read (and fails)
// as before.
bool CarregaEvento(const QString& xml)
{
    // A cheap check that runs before parsing: text with no "<" followed by a letter or underscore
    // returns false without loading a document.
    static const QRegularExpression inicioElemento(QStringLiteral("<[A-Za-z_]"));
    if (!xml.contains(inicioElemento))
        return false;
    try {
        const TXmlDocumento doc = TXmlDocumento::Carregar(xml.toUtf8());
        const TXmlElemento raiz = doc.Raiz();
        if (!raiz)
            return false;
        const QString nome = raiz.Nome();
        return nome == u"procEventoNFe" || nome == u"envEvento" || nome == u"evento" || nome == u"NFeDFe";
    } catch (const std::exception&) {
        // Only errors derived from std::exception are caught; they return true so the text goes on
        // to TRetEventoNFe.
        return true;
    }
}

} // namespace

TEventoNFe::TEventoNFe()
{
    InicializarOpcoes();
    NamespaceCampos = NamespaceNFe;
}

// Each call clears the alerts and the document, so repeated calls do not pile up output. idLote is
// written as 1 to 15 digits. After serialisation every CR and LF is removed from XmlEnvio,
// including any inside field values.
void TEventoNFe::GerarXml()
{
    ListaDeAlertas.clear();
    TXmlDocumento& doc = Document();
    doc.Limpar();
    TXmlElemento envEvento = doc.CriarElemento(QStringLiteral("envEvento"), NamespaceNFe, true);
    envEvento.DefinirAtributo(QStringLiteral("versao"), Versao);
    doc.DefinirRaiz(envEvento);

    envEvento.AdicionarFilho(EmitirCampo(tcInt64, QStringLiteral("#1"), QStringLiteral("idLote"), 1, 15, 1,
                                         QVariant::fromValue(idLote), QStringLiteral("Numero do Lote")));
    for (int i = 0; i < Evento.Count(); ++i)
        envEvento.AdicionarFilho(GerarEvento(Evento[i]));
    if (Evento.Count() > MaximoEventos)
        RegistrarAlertaOcorrencias(QStringLiteral("#1"), QStringLiteral("evento"), MaximoEventos);

    XmlEnvio = doc.XmlTexto();
    XmlEnvio.remove(u'\r');
    XmlEnvio.remove(u'\n');
}

TXmlElemento TEventoNFe::GerarEvento(TInfEventoCollectionItem& item)
{
    TInfEvento& infEvento = item.InfEvento;
    // The ID is "ID", the 6-digit type, the 44 key digits and a sequence padded to two digits:
    // type 110110, seq 1 gives "ID110110" + key + "01", 54 characters. A sequence of 100 or more
    // makes it longer.
    infEvento.id = QStringLiteral("ID") + infEvento.TipoEvento() + DigitosDFe::SomenteDigitos(infEvento.chNFe)
                   + QString::asprintf("%.2d", infEvento.nSeqEvento);
    // Only a short ID raises the alert, for example when the key has fewer than 44 digits; a
    // longer one passes unflagged.
    if (infEvento.id.size() < 54)
        RegistrarAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), QStringLiteral("ID de Evento inválido"));

    TXmlElemento evento = Document().CriarElemento(QStringLiteral("evento"), NamespaceNFe, true);
    evento.DefinirAtributo(QStringLiteral("versao"), Versao);
    evento.AdicionarFilho(GerarInfEvento(infEvento));
    // The signature element is added only when its URI is filled.
    if (!item.signature.URI.isEmpty())
        evento.AdicionarFilho(TNFeXmlWriter::EmitirAssinatura(Document(), item.signature));
    return evento;
}

TXmlElemento TEventoNFe::GerarInfEvento(TInfEvento& evento)
{
    TXmlElemento infEvento = CriarGrupo(QStringLiteral("infEvento"));
    infEvento.DefinirAtributo(QStringLiteral("Id"), evento.id);

    // The code is read once; it feeds both the cOrgao field and, through its state letters, the
    // time offset of dhEvento.
    const int cOrgao = evento.cOrgao();
    infEvento.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1, cOrgao));
    infEvento.AdicionarFilho(
        EmitirCampo(tcStr, QStringLiteral("HP09"), QStringLiteral("tpAmb"), 1, 1, 1, TpAmbToStr(evento.tpAmb)));
    infEvento.AdicionarFilho(GerarAutor(evento));
    infEvento.AdicionarFilho(
        EmitirCampo(tcStr, QStringLiteral("HP12"), QStringLiteral("chNFe"), 44, 44, 1, evento.chNFe));
    // An invalid key is still written; the check only records an alert.
    if (!ValidarChaveAcesso(evento.chNFe))
        RegistrarAlerta(QStringLiteral("HP12"), QStringLiteral("chNFe"), QStringLiteral("Chave de NF-e inválida"));
    const QString dhEvento = DataHoraParaTextoXml(evento.dhEvento)
                             + FusoHorarioDaUF(CodigoUFParaSigla(cOrgao), evento.dhEvento);
    infEvento.AdicionarFilho(
        EmitirCampo(tcStr, QStringLiteral("HP13"), QStringLiteral("dhEvento"), 1, 50, 1, dhEvento));
    infEvento.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1,
                                         evento.TipoEvento()));
    infEvento.AdicionarFilho(
        EmitirCampo(tcInt, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, 2, 1, evento.nSeqEvento));
    infEvento.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("HP16"), QStringLiteral("verEvento"), 1, 4, 1, Versao));
    infEvento.AdicionarFilho(GerarDetEvento(evento));
    return infEvento;
}

// The author's CNPJ, or the key's issuer when none is given; a CPF issuer (series 910 to 969)
// writes the CPF that the key carries left-filled to 14, except in the recipient's
// manifestations, which the recipient signs with its CNPJ.
TXmlElemento TEventoNFe::GerarAutor(const TInfEvento& evento)
{
    QString documento = DigitosDFe::SomenteDigitos(evento.CNPJ);
    if (documento.isEmpty())
        documento = ExtrairCNPJCPFChave(evento.chNFe);
    // Example: the key carries "000" followed by an 11-digit CPF in 14 positions, and series 920
    // is not a manifestation, so mid(3, 11) keeps only the CPF.
    const int serie = ExtrairSerieChave(evento.chNFe);
    if (documento.size() == 14 && serie >= 910 && serie <= 969 && !ehManifestacao(evento.tpEvento))
        documento = documento.mid(3, 11);

    if (documento.size() == 14) {
        const QString descricao = QStringLiteral("CNPJ(MF)");
        TXmlElemento e = EmitirCampo(tcStr, QStringLiteral("HP10"), QStringLiteral("CNPJ"), 14, 14, 1, documento,
                                     descricao);
        if (!EhCNPJValido(documento))
            RegistrarAlerta(QStringLiteral("HP10"), QStringLiteral("CNPJ"), QStringLiteral("Conteúdo inválido"),
                            descricao);
        return e;
    }
    // Any length other than 14 comes here, including an empty value, which is written as CPF and
    // flagged as invalid.
    const QString descricao = QStringLiteral("CPF");
    TXmlElemento e =
        EmitirCampo(tcStr, QStringLiteral("HP11"), QStringLiteral("CPF"), 11, 11, 1, documento, descricao);
    if (!EhCPFValido(documento))
        RegistrarAlerta(QStringLiteral("HP11"), QStringLiteral("CPF"), QStringLiteral("Conteúdo inválido"), descricao);
    return e;
}

// Batch-level types are named by idLote; the others by the first event's key, which is empty when
// Evento is empty, giving for example "-ped-epec.xml". Types not listed throw EventoException.
QString TEventoNFe::ObterNomeArquivo(TFisTipoEvento tipoEvento) const
{
    const QString lote = QString::number(idLote);
    const QString chave = Evento.Count() > 0 ? Evento[0].InfEvento.chNFe : QString();
    switch (tipoEvento) {
    case TFisTipoEvento::teCCe:
        return lote + QStringLiteral("-cce.xml");
    case TFisTipoEvento::teCancelamento:
    case TFisTipoEvento::teCancSubst:
        return lote + QStringLiteral("-can-eve.xml");
    case TFisTipoEvento::teManifDestConfirmacao:
    case TFisTipoEvento::teManifDestCiencia:
    case TFisTipoEvento::teManifDestDesconhecimento:
    case TFisTipoEvento::teManifDestOperNaoRealizada:
        return lote + QStringLiteral("-man-des.xml");
    case TFisTipoEvento::teEPECNFe:
        return chave + QStringLiteral("-ped-epec.xml");
    case TFisTipoEvento::tePedProrrog1:
    case TFisTipoEvento::tePedProrrog2:
        return chave + QStringLiteral("-ped-prorr.xml");
    case TFisTipoEvento::teCanPedProrrog1:
    case TFisTipoEvento::teCanPedProrrog2:
        return chave + QStringLiteral("-can-prorr.xml");
    case TFisTipoEvento::teComprEntregaNFe:
        return chave + QStringLiteral("-comp-entr.xml");
    case TFisTipoEvento::teCancComprEntregaNFe:
        return chave + QStringLiteral("-can-entr.xml");
    case TFisTipoEvento::teAtorInteressadoNFe:
        return chave + QStringLiteral("-ator-inter.xml");
    default:
        throw EventoException(QStringLiteral("Obter nome do arquivo de Evento não Implementado!"));
    }
}

bool TEventoNFe::LerXML(const QString& arquivo)
{
    QFile arq(arquivo);
    if (!arq.open(QIODevice::ReadOnly))
        throw EventoException(QStringLiteral("Não foi possível ler o arquivo: ") + arquivo);
    QByteArray bytes = arq.readAll();
    // A UTF-8 byte-order mark is removed so the element check and the parser start at the XML text
    // itself.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return LerXMLFromString(QString::fromUtf8(bytes));
}

bool TEventoNFe::LerXMLFromString(const QString& xml)
{
    // A well-formed text that carries no event (another document, a reply without an event) is
    // refused: no empty event is appended.
    if (!CarregaEvento(xml))
        return false;
    TRetEventoNFe leitor;
    leitor.XmlRetorno = xml;
    // The parse result is what is returned, but the item is appended whether or not parsing
    // succeeded.
    const bool lido = leitor.LerXml();

    TInfEventoCollectionItem& item = Evento.New();
    item.XML = xml;
    item.InfEvento.CopiarDe(leitor.InfEvento);

    item.signature = leitor.signature;
    // Only the first answer is copied, field by field, into the new item.
    if (leitor.retEvento.Count() > 0) {
        const TRetInfEvento& resposta = leitor.retEvento[0].RetInfEvento;
        TRetInfEvento& copia = item.RetInfEvento;
        copia.Id = resposta.Id;
        copia.tpAmb = resposta.tpAmb;
        copia.verAplic = resposta.verAplic;
        copia.cOrgao = resposta.cOrgao;
        copia.cStat = resposta.cStat;
        copia.xMotivo = resposta.xMotivo;
        copia.chNFe = resposta.chNFe;
        copia.tpEvento = resposta.tpEvento;
        copia.xEvento = resposta.xEvento;
        copia.nSeqEvento = resposta.nSeqEvento;
        copia.cOrgaoAutor = resposta.cOrgaoAutor;
        copia.CNPJDest = resposta.CNPJDest;
        copia.emailDest = resposta.emailDest;
        copia.dhRegEvento = resposta.dhRegEvento;
        copia.nProt = resposta.nProt;
        copia.XML = resposta.XML;
    }
    return lido;
}
