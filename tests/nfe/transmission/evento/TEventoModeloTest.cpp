// The event model: the receiving authority taken from the key, the conditions of use of the
// correction letter, a fresh body, the owning lists, and the description texts of every NF-e
// event type as one table.

#include <stdexcept>

#include <gtest/gtest.h>

#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/transmission/evento/EventoException.h"
#include "nfe/transmission/evento/TInfEventoCollection.h"
#include "tests/support/QtPrinters.h"

namespace {

using E = TFisTipoEvento;

} // namespace

// The receiving authority code comes from a value stored with setcOrgao when one is set, and
// otherwise from the first two characters of chNFe. A key starting "35" gives 35, a stored 91 wins
// over that key, and a key whose prefix is not numeric, or an empty key, gives 0.
TEST(TInfEvento, cOrgaoStoredOrTakenFromTheKey)
{
    TInfEvento evento;
    EXPECT_EQ(evento.cOrgao(), 0);
    evento.chNFe = QStringLiteral("35250311222333000181550010000001231123456780");
    EXPECT_EQ(evento.cOrgao(), 35);
    evento.setcOrgao(91);
    EXPECT_EQ(evento.cOrgao(), 91);
    // Storing 0 and then giving a key whose first two characters are "XX" shows that no number is
    // taken from letters: the result stays 0 and does not throw.
    evento.setcOrgao(0);
    evento.chNFe = QStringLiteral("XX250311222333000181550010000001231123456780");
    EXPECT_EQ(evento.cOrgao(), 0);
    evento.chNFe.clear();
    EXPECT_EQ(evento.cOrgao(), 0);
}

// An empty argument to setxCondUso does not store an empty string. It stores the fixed
// correction-letter text XCONDUSO_CCE, and any non-empty text is kept as given.
TEST(TDetEvento, EmptyConditionsOfUseStoreTheFixedText)
{
    TDetEvento det;
    det.setxCondUso(QString());
    EXPECT_EQ(det.xCondUso(), QString::fromUtf16(XCONDUSO_CCE));
    // The text's start and end are checked as well as the whole, so that a failure message points
    // at the part that changed.
    EXPECT_TRUE(det.xCondUso().startsWith(u"A Carta de Correcao e disciplinada pelo paragrafo 1o-A"));
    EXPECT_TRUE(det.xCondUso().endsWith(u"III - a data de emissao ou de saida."));
    det.setxCondUso(QStringLiteral("Outro texto de uso"));
    EXPECT_EQ(det.xCondUso(), u"Outro texto de uso"_qs);
}

// A default-constructed body starts with every owned list at zero items, an empty recipient and
// tpAutorizacao at taNaoInformar.
TEST(TDetEvento, FreshBodyHasEmptyListsAndAnEmptyRecipient)
{
    const TDetEvento det;
    // Summing the counts checks all twelve lists in one assertion, and the sum is 0 only if each
    // list is empty.
    EXPECT_EQ(det.itemPedido.Count() + det.autXML.Count() + det.detPag.Count() + det.gCredPres.Count()
                  + det.gConsumo.Count() + det.gConsumoZFM.Count() + det.gPerecimento.Count()
                  + det.gPerecimentoForn.Count() + det.gItemNaoFornecido.Count() + det.gImobilizacao.Count()
                  + det.gConsumoComb.Count() + det.gCredito.Count(),
              0);
    EXPECT_TRUE(det.dest.UF.isEmpty() && det.dest.CNPJCPF.isEmpty() && det.dest.idEstrangeiro.isEmpty()
                && det.dest.IE.isEmpty());
    // The fixed conditions-of-use text appears only after setxCondUso is called with an empty
    // value; a fresh body holds no text.
    EXPECT_TRUE(det.xCondUso().isEmpty());
    EXPECT_EQ(det.tpAutorizacao, TAutorizacao::taNaoInformar);
}

// The event list hands out new items by reference, and each new item starts with an empty
// signature URI, a zero cStat and no pending keys.
TEST(TInfEventoCollection, ItemsAreCreatedEmptyAndAnIndexOutsideRaises)
{
    TInfEventoCollection eventos;
    TInfEventoCollectionItem& item = eventos.New();
    EXPECT_TRUE(item.signature.URI.isEmpty());
    EXPECT_EQ(item.RetInfEvento.cStat, 0);
    EXPECT_EQ(item.RetInfEvento.chNFePend.Count(), 0);
    // Filling a nested list through the returned reference adds an item inside the event, but the
    // outer event count stays at 1.
    item.InfEvento.detEvento.gCredito.New().vCredIBS = 1.5;
    EXPECT_EQ(eventos.Count(), 1);
    // Items checks its bounds in both directions. With one item, index 1 (equal to Count) and
    // index -1 both raise std::out_of_range instead of reading outside the list.
    EXPECT_THROW((void)eventos.Items(1), std::out_of_range);
    EXPECT_THROW((void)eventos.Items(-1), std::out_of_range);
    // An empty nested list raises std::out_of_range even for index 0.
    EXPECT_THROW((void)item.InfEvento.detEvento.detPag.Items(0), std::out_of_range);
    // Clear empties the list, so Count returns to 0.
    eventos.Clear();
    EXPECT_EQ(eventos.Count(), 0);
}

TEST(EventoException, IsAnEngineError)
{
    // The exception is caught through EFisDFeException, so the catch only runs if EventoException
    // derives from it. If it did not, the throw would escape the try and gtest would report an
    // uncaught exception.
    try {
        throw EventoException(QStringLiteral("falha"));
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.mensagem(), u"falha"_qs);
    }
}

// Every NF-e code with its member, ordinal, descEvento and display text, as listed for the layout.
TEST(TInfEvento, DescriptionsOfEveryNFeEventType)
{
    // Each row ties an NF-e code to its enumerator, the enumerator's integer value, the descEvento
    // written in the XML and the display text. Rows with an empty descEvento show "Não Definido".
    // The last row has a descEvento but is still displayed as "Não Definido", and teCancGenerico
    // has a display text that differs from its descEvento.
    const struct
    {
        const char16_t* codigo;
        E tipo;
        int ordinal;
        const char16_t* descEvento;
        const char16_t* exibicao;
    } tabela[] = {
        {u"110110", E::teCCe, 1, u"Carta de Correcao", u"CARTA DE CORREÇÃO ELETRÔNICA"},
        {u"110111", E::teCancelamento, 2, u"Cancelamento", u"CANCELAMENTO DE NF-e"},
        {u"110112", E::teCancSubst, 53, u"Cancelamento por substituicao", u"Cancelamento por substituicao"},
        {u"110140", E::teEPECNFe, 13, u"EPEC", u"EPEC"},
        {u"111500", E::tePedProrrog1, 20, u"Pedido de Prorrogacao", u"Pedido de Prorrogacao"},
        {u"111501", E::tePedProrrog2, 21, u"Pedido de Prorrogacao", u"Pedido de Prorrogacao"},
        {u"111502", E::teCanPedProrrog1, 22, u"Cancelamento de Pedido de Prorrogacao", u"Cancelamento de Pedido de Prorrogacao"},
        {u"111503", E::teCanPedProrrog2, 23, u"Cancelamento de Pedido de Prorrogacao", u"Cancelamento de Pedido de Prorrogacao"},
        {u"210200", E::teManifDestConfirmacao, 3, u"Confirmacao da Operacao", u"CONFIRMAÇÃO DA OPERAÇÃO"},
        {u"210210", E::teManifDestCiencia, 4, u"Ciencia da Operacao", u"CIÊNCIA DA OPERAÇÃO"},
        {u"210220", E::teManifDestDesconhecimento, 5, u"Desconhecimento da Operacao", u"DESCONHECIMENTO DA OPERAÇÃO"},
        {u"210240", E::teManifDestOperNaoRealizada, 6, u"Operacao nao Realizada", u"OPERAÇÃO NÃO REALIZADA"},
        {u"610600", E::teRegistroCTe, 14, u"CT-e Autorizado para NF-e", u"CT-e Autorizado para NF-e"},
        {u"610614", E::teMDFeAutorizadoComCTe, 37, u"", u"Não Definido"},
        {u"790700", E::teAverbacaoExportacao, 42, u"", u"Não Definido"},
        {u"990900", E::teVistoriaSuframa, 19, u"Vistoria SUFRAMA", u"Vistoria SUFRAMA"},
        {u"990910", E::teConfInternalizacao, 29, u"Confirmacao de Internalizacao da Mercadoria na SUFRAMA", u"Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
        {u"110180", E::teComprEntrega, 55, u"Comprovante de Entrega do CT-e", u"Comprovante de Entrega do CT-e"},
        {u"610554", E::teRegPasAutMDFeComCte, 40, u"", u"Não Definido"},
        {u"610510", E::teRegPasNfeProMDFe, 38, u"", u"Não Definido"},
        {u"610615", E::teCancelamentoMDFeAutComCTe, 41, u"", u"Não Definido"},
        {u"610610", E::teMDFeAutorizado, 31, u"MDF-e Autorizado", u"MDF-e Autorizado"},
        {u"110130", E::teComprEntregaNFe, 64, u"Comprovante de Entrega da NF-e", u"Comprovante de Entrega da NF-e"},
        {u"110131", E::teCancComprEntregaNFe, 65, u"Cancelamento Comprovante de Entrega da NF-e", u"Cancelamento Comprovante de Entrega da NF-e"},
        {u"110150", E::teAtorInteressadoNFe, 66, u"Ator interessado na NF-e", u"Ator interessado na NF-e"},
        {u"610130", E::teComprEntregaCTe, 67, u"", u"Não Definido"},
        {u"610131", E::teCancComprEntregaCTe, 68, u"", u"Não Definido"},
        {u"610601", E::teCTeCancelado, 17, u"CT-e Cancelado", u"CT-e Cancelado"},
        {u"110192", E::teInsucessoEntregaNFe, 74, u"Insucesso na Entrega da NF-e", u"Insucesso na Entrega da NF-e"},
        {u"110193", E::teCancInsucessoEntregaNFe, 75, u"Cancelamento Insucesso na Entrega da NF-e", u"Cancelamento Insucesso na Entrega da NF-e"},
        {u"610514", E::teRegPasNfeProMDFeCte, 39, u"", u"Não Definido"},
        {u"610500", E::teRegistroPassagemNFe, 28, u"Registro de Passagem NF-e", u"REGISTRO DE PASSAGEM NF-e"},
        {u"110750", E::teConcFinanceira, 76, u"ECONF", u"ECONF"},
        {u"110751", E::teCancConcFinanceira, 77, u"Cancelamento Conciliação Financeira", u"Cancelamento Conciliação Financeira"},
        {u"510630", E::teRegistroPassagemMDFe, 78, u"", u"Não Definido"},
        {u"110001", E::teCancGenerico, 79, u"Cancelamento de Evento", u"Evento de Cancelamento"},
        {u"112110", E::tePagIntegLibCredPresAdq, 80, u"Informação de efetivo pagamento integral para liberar crédito presumido do adquirente", u"Informação de efetivo pagamento integral para liberar crédito presumido do adquirente"},
        {u"112120", E::teImporALCZFM, 81, u"Importação em ALC/ZFM não convertida em isenção", u"Importação em ALC/ZFM não convertida em isenção"},
        {u"112130", E::tePerecPerdaRouboFurtoTranspContratFornec, 82, u"Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor", u"Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor"},
        {u"112140", E::teFornecNaoRealizPagAntec, 83, u"Fornecimento não realizado com pagamento antecipado", u"Fornecimento não realizado com pagamento antecipado"},
        {u"211110", E::teSolicApropCredPres, 84, u"Solicitação de Apropriação de crédito presumido", u"Solicitação de Apropriação de crédito presumido"},
        {u"211120", E::teDestItemConsPessoal, 85, u"Destinação de item para consumo pessoal", u"Destinação de item para consumo pessoal"},
        {u"211124", E::tePerecPerdaRouboFurtoTranspContratAqu, 86, u"Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente", u"Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente"},
        {u"211128", E::teAceiteDebitoApuracaoNotaCredito, 87, u"Aceite de débito na apuração por emissão de nota de crédito", u"Aceite de débito na apuração por emissão de nota de crédito"},
        {u"211130", E::teImobilizacaoItem, 88, u"Imobilização de Item", u"Imobilização de Item"},
        {u"211140", E::teSolicApropCredCombustivel, 89, u"Solicitação de Apropriação de Crédito de Combustível", u"Solicitação de Apropriação de Crédito de Combustível"},
        {u"211150", E::teSolicApropCredBensServicos, 90, u"Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente", u"Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente"},
        {u"212110", E::teManifPedTransfCredIBSSucessao, 91, u"Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão", u"Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão"},
        {u"212120", E::teManifPedTransfCredCBSSucessao, 92, u"Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão", u"Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão"},
        {u"112150", E::teAtualizacaoDataPrevisaoEntrega, 93, u"Atualização da Data de Previsão de Entrega", u"Não Definido"},
    };
    // The row count is fixed at compile time, so adding or removing a row without updating 50
    // stops the build.
    static_assert(std::size(tabela) == 50);
    for (const auto& linha : tabela) {
        const QString codigo = QString::fromUtf16(linha.codigo);
        // Tags any failure inside the loop with the code of the row being checked.
        SCOPED_TRACE(codigo.toStdString());
        // Checking the integer value pins the order of the enumeration, so inserting a member in
        // the middle shows up here.
        EXPECT_EQ(static_cast<int>(linha.tipo), linha.ordinal);
        // ok starts false, so the next check proves that StrToTpEventoNFe sets it to true for a
        // known code.
        bool ok = false;
        EXPECT_EQ(StrToTpEventoNFe(ok, codigo), linha.tipo);
        EXPECT_TRUE(ok);
        // A fresh event given only tpEvento must produce the code string and descEvento from the
        // type alone.
        TInfEvento evento;
        evento.tpEvento = linha.tipo;
        EXPECT_EQ(evento.TipoEvento(), codigo);
        EXPECT_EQ(evento.DescEvento(), QString::fromUtf16(linha.descEvento));
        EXPECT_EQ(TInfEvento::DescricaoTipoEvento(linha.tipo), QString::fromUtf16(linha.exibicao));
    }

    // ok starts true, so the check after the call proves that an unknown code sets it to false.
    bool ok = true;
    EXPECT_EQ(StrToTpEventoNFe(ok, QStringLiteral("999999")), E::teNaoMapeado);
    EXPECT_FALSE(ok);
    // A default-constructed event writes "-99999" as its code and has an empty descEvento.
    TInfEvento naoMapeado;
    EXPECT_EQ(naoMapeado.TipoEvento(), u"-99999"_qs);
    EXPECT_EQ(naoMapeado.DescEvento(), QString());
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(E::teNaoMapeado), u"Não Definido"_qs);
}

// The members without an NF-e code that still have texts; every other member has none.
TEST(TInfEvento, DescriptionsOfTheOtherDocumentsEvents)
{
    // These members have no NF-e code, so they are checked through the static DescEventoDoTipo and
    // not through an event's code. Pairs such as teMDFeCancelado and teMDFeCancelado2 share the
    // same texts.
    const struct
    {
        E tipo;
        const char16_t* descEvento;
        const char16_t* exibicao;
    } tabela[] = {
        {E::teEncerramento, u"Encerramento", u"ENCERRAMENTO"},
        {E::teEPEC, u"EPEC", u"EPEC"},
        {E::teInclusaoCondutor, u"Inclusao Condutor", u"INCLUSAO CONDUTOR"},
        {E::teMultiModal, u"Registro Multimodal", u"REGISTRO MULTIMODAL"},
        {E::teRegistroPassagem, u"Registro de Passagem", u"REGISTRO DE PASSAGEM"},
        {E::teRegistroPassagemBRId, u"Registro de Passagem BRId", u"REGISTRO DE PASSAGEM BRId"},
        {E::teRegistroPassagemNFeCancelado, u"Registro de Passagem para NF-e Cancelado", u"Registro de Passagem para NF-e Cancelado"},
        {E::teRegistroPassagemNFeRFID, u"Registro de Passagem para NF-e RFID", u"Registro de Passagem para NF-e RFID"},
        {E::teMDFeCancelado, u"MDF-e Cancelado", u"MDF-e Cancelado"},
        {E::teMDFeCancelado2, u"MDF-e Cancelado", u"MDF-e Cancelado"},
        {E::teEventoFiscoPP1, u"Evento Fisco", u"Evento Fisco"},
        {E::teEventoFiscoPP2, u"Evento Fisco", u"Evento Fisco"},
        {E::teEventoFiscoCPP1, u"Evento Fisco", u"Evento Fisco"},
        {E::teEventoFiscoCPP2, u"Evento Fisco", u"Evento Fisco"},
        {E::teCTeAutorizado, u"CT-e Autorizado", u"CT-e Autorizado"},
        {E::teMDFeAutorizado2, u"MDF-e Autorizado", u"MDF-e Autorizado"},
    };
    for (const auto& linha : tabela) {
        EXPECT_EQ(TInfEvento::DescEventoDoTipo(linha.tipo), QString::fromUtf16(linha.descEvento));
        EXPECT_EQ(TInfEvento::DescricaoTipoEvento(linha.tipo), QString::fromUtf16(linha.exibicao));
    }
    // These five members have no texts at all: descEvento is empty and the display falls back to
    // "Não Definido".
    for (const E tipo : {E::tePrestDesacordo, E::teGTV, E::teNaoEmbarque, E::teCTeAnulacao, E::teEncerramentoFisco}) {
        EXPECT_EQ(TInfEvento::DescEventoDoTipo(tipo), QString());
        EXPECT_EQ(TInfEvento::DescricaoTipoEvento(tipo), u"Não Definido"_qs);
    }
}
