/*
 * Builds the simulated authority's table of refusals once and looks up a row by its rule. Montar
 * lists each rule with its code, its reason text and the test that shows it. Tabela builds that
 * list on first use into a function-local static and hands out the one list, and Recusa scans it.
 * Reason texts are either literals or the engine's own rule texts with their numeric prefix cut
 * off, so the engine and the authority give the same words.
 */
#include "tests/support/RecusasAutoridade.h"

#include <stdexcept>

#include "nfe/model/rules/TextosRegrasNFe.h"

namespace RecusasAutoridade {

namespace {

// A text of the engine's rules without its "NNN-" prefix: the reason as the authority answers it.
QString DaRegra(const char16_t* texto)
{
    // Keeps what follows the first hyphen, so only the prefix is removed and hyphens later in the
    // reason stay.
    const QString t = QString::fromUtf16(texto);
    // With no hyphen, indexOf gives -1 and mid(0) returns the whole text unchanged.
    return t.mid(t.indexOf(u'-') + 1);
}

// Every test name shares this fixture and test prefix, followed by the rule's name; Caso("Troco")
// gives "AutoridadeEstrita/Recusa.UmPedidoErrado/Troco".
QString Caso(const char* nome)
{
    return QStringLiteral("AutoridadeEstrita/Recusa.UmPedidoErrado/") + QLatin1String(nome);
}

// Rows follow the enumeration's order, which Tabela's callers are told to expect, so a new rule's
// row goes at its enumerator's position. Some rules share a code: CnpjAssinante and
// CnpjTransmissor both answer 213, and Ambiente and QrCodeAmbiente both answer 252. A code alone
// therefore does not identify the rule; a test must look up the rule itself.
QList<TRecusa> Montar()
{
    using R = TRegra;
    namespace T = TextosRegrasNFe;
    // AcaoSoap's code is 0 and its text is the fault message. For CFOPDevolucaoSemDevolucao,
    // CESTAusente and PartilhaUFDestino, the engine's text also has its last nine characters cut
    // off. Their reason is therefore shorter than the engine's text, and a test comparing against
    // the engine's text would not match these three.
    return {
        {R::AcaoSoap, 0, QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction"), Caso("AcaoSoap")},
        {R::EsquemaLote, 225, QStringLiteral("Rejeição: Falha no Schema XML do lote de NFe"), Caso("EsquemaLote")},
        {R::Esquema, 215, QStringLiteral("Rejeição: Falha no schema XML"), Caso("Esquema")},
        {R::TransmissorExpirado, 281, QStringLiteral("Rejeição: Certificado Transmissor Data Validade"),
         Caso("TransmissorExpirado")},
        {R::AssinaturaExpirada, 291, QStringLiteral("Rejeição: Certificado Assinatura Data Validade"),
         Caso("AssinaturaExpirada")},
        {R::Assinatura, 297, QStringLiteral("Rejeição: Assinatura difere do calculado"), Caso("Assinatura")},
        {R::CnpjAssinante, 213, QStringLiteral("Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"),
         Caso("CnpjAssinante")},
        {R::CnpjTransmissor, 213, QStringLiteral("Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"),
         Caso("CnpjTransmissor")},
        {R::Ambiente, 252, DaRegra(T::R252), Caso("Ambiente")},
        {R::NomeHomologacao, 598,
         QStringLiteral("Rejeição: NF-e emitida em ambiente de homologação com Razão Social do destinatário diferente de "
                        "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"),
         Caso("NomeHomologacao")},
        {R::ChaveDigito, 253, DaRegra(T::R253), Caso("ChaveDigito")},
        {R::ChaveComposicao, 502,
         QStringLiteral("Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos "
                        "correspondentes"),
         Caso("ChaveComposicao")},
        {R::EmissaoFutura, 703, DaRegra(T::R703), Caso("EmissaoFutura")},
        {R::EmissaoAntiga, 228, DaRegra(T::R228), Caso("EmissaoAntiga")},
        {R::NFCeAtrasada, 704, DaRegra(T::R704), Caso("NFCeAtrasada")},
        {R::QrCodeAusente, 394, QStringLiteral("Rejeição: Nota Fiscal sem a informação do QR-Code"), Caso("QrCodeAusente")},
        {R::QrCodeChave, 397, QStringLiteral("Rejeição: Parâmetro do QR-Code divergente da Nota Fiscal (chAcesso)"),
         Caso("QrCodeChave")},
        {R::QrCodeAmbiente, 252, DaRegra(T::R252), Caso("QrCodeAmbiente")},
        {R::QrCodeCsc, 462, QStringLiteral("Rejeição: Código Identificador do CSC no QR-Code não cadastrado na SEFAZ"),
         Caso("QrCodeCsc")},
        {R::QrCodeHash, 464, QStringLiteral("Rejeição: Código de Hash no QR-Code difere do calculado"), Caso("QrCodeHash")},
        {R::ValorProduto, 629,
         QStringLiteral("Rejeição: Valor do Produto difere do produto Valor Unitário de Comercialização e Quantidade "
                        "Comercial"),
         Caso("ValorProduto")},
        {R::ValorIBSCBS, 1115,
         QStringLiteral("Rejeição: Valor do IBS ou da CBS difere do produto da Base de Cálculo pela Alíquota"),
         Caso("ValorIBSCBS")},
        {R::TotalBC, 531, DaRegra(T::R531), Caso("TotalBC")},
        {R::TotalICMS, 532, DaRegra(T::R532), Caso("TotalICMS")},
        {R::TotalBCST, 533, DaRegra(T::R533), Caso("TotalBCST")},
        {R::TotalST, 534, DaRegra(T::R534), Caso("TotalST")},
        {R::TotalProdutos, 564, DaRegra(T::R564), Caso("TotalProdutos")},
        {R::TotalDesconto, 537, DaRegra(T::R537), Caso("TotalDesconto")},
        {R::TotalIPI, 538, DaRegra(T::R538), Caso("TotalIPI")},
        {R::TotalPIS, 602, DaRegra(T::R602), Caso("TotalPIS")},
        {R::TotalCOFINS, 603, DaRegra(T::R603), Caso("TotalCOFINS")},
        {R::TotalOutros, 604, DaRegra(T::R604), Caso("TotalOutros")},
        {R::TotalNF, 610, DaRegra(T::R610), Caso("TotalNF")},
        {R::TotalIBSCBS, 1116, QStringLiteral("Rejeição: Total do IBS ou da CBS difere do somatório dos itens"),
         Caso("TotalIBSCBS")},
        {R::ComplementarSemReferencia, 254, DaRegra(T::R254), Caso("ComplementarSemReferencia")},
        {R::DevolucaoSemReferencia, 321, DaRegra(T::R321), Caso("DevolucaoSemReferencia")},
        {R::CFOPEntradaNaSaida, 518, QStringLiteral("Rejeição: CFOP de entrada para NF-e de saída"),
         Caso("CFOPEntradaNaSaida")},
        {R::CFOPSaidaNaEntrada, 519, QStringLiteral("Rejeição: CFOP de saída para NF-e de entrada"),
         Caso("CFOPSaidaNaEntrada")},
        {R::CFOPEstadualOutraUF, 521,
         QStringLiteral("Rejeição: CFOP de Operação Estadual e UF do emitente difere da UF do destinatário"),
         Caso("CFOPEstadualOutraUF")},
        {R::CFOPInterestadualMesmaUF, 523,
         QStringLiteral("Rejeição: CFOP não é de Operação Estadual e UF emitente igual à UF destinatário"),
         Caso("CFOPInterestadualMesmaUF")},
        {R::CFOPDevolucao, 327, QStringLiteral("Rejeição: CFOP inválido para NF-e com finalidade de devolução"),
         Caso("CFOPDevolucao")},
        {R::CFOPDevolucaoSemDevolucao, 328, DaRegra(T::R328).chopped(9), Caso("CFOPDevolucaoSemDevolucao")},
        {R::CESTAusente, 806, DaRegra(T::R806).chopped(9), Caso("CESTAusente")},
        {R::PartilhaUFDestino, 694, DaRegra(T::R694).chopped(9), Caso("PartilhaUFDestino")},
        {R::IEDestinatario, 232, QStringLiteral("Rejeição: IE do destinatário não informada"), Caso("IEDestinatario")},
        {R::VencimentoAntesDaEmissao, 894, DaRegra(T::R894), Caso("VencimentoAntesDaEmissao")},
        {R::PagamentoSemPagamento, 871, DaRegra(T::R871), Caso("PagamentoSemPagamento")},
        {R::PagamentoMenor, 865, DaRegra(T::R865), Caso("PagamentoMenor")},
        {R::PagamentoMaior, 866, DaRegra(T::R866), Caso("PagamentoMaior")},
        {R::Troco, 869, DaRegra(T::R869), Caso("Troco")},
        {R::Inutilizada, 206, QStringLiteral("Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ"),
         Caso("Inutilizada")},
        {R::Duplicidade, 204, QStringLiteral("Rejeição: Duplicidade de NF-e"), Caso("Duplicidade")},
        {R::Denegada, 205, QStringLiteral("Rejeição: NF-e está denegada na base de dados da SEFAZ"), Caso("Denegada")},
        {R::DuplicidadeNumero, 539, QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso"),
         Caso("DuplicidadeNumero")},
        {R::Desconhecida, 217, QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"), Caso("Desconhecida")},
        {R::ChaveDigitoPedido, 236, QStringLiteral("Rejeição: Chave de Acesso com dígito verificador inválido"),
         Caso("ChaveDigitoPedido")},
        {R::EventoChaveInexistente, 494, QStringLiteral("Rejeição: Chave de Acesso inexistente"),
         Caso("EventoChaveInexistente")},
        {R::EventoAutor, 574, QStringLiteral("Rejeição: O autor do evento diverge do emissor da NF-e"), Caso("EventoAutor")},
        {R::EventoSemAutorizada, 580, QStringLiteral("Rejeição: O evento exige uma NF-e autorizada"),
         Caso("EventoSemAutorizada")},
        {R::EventoDuplicado, 573, QStringLiteral("Rejeição: Duplicidade de Evento"), Caso("EventoDuplicado")},
        {R::CancelamentoProtocolo, 222, QStringLiteral("Rejeição: Protocolo de Autorização de Uso difere do cadastrado"),
         Caso("CancelamentoProtocolo")},
        {R::CancelamentoPrazo, 501, QStringLiteral("Rejeição: Prazo de cancelamento superior ao previsto na Legislação"),
         Caso("CancelamentoPrazo")},
        {R::FaixaUsada, 241, QStringLiteral("Rejeição: Um número da faixa já foi utilizado"), Caso("FaixaUsada")},
        {R::FaixaInutilizada, 563,
         QStringLiteral("Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização"),
         Caso("FaixaInutilizada")},
        {R::NumeroDeFaixaInutilizada, 256,
         QStringLiteral("Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ"),
         Caso("NumeroDeFaixaInutilizada")},
    };
}

} // namespace

// The list is built on the first call only; the language makes that static initialisation run once
// even with concurrent callers.
const QList<TRecusa>& Tabela()
{
    // It lives until the program ends, so the references that Recusa returns stay valid for every
    // test.
    static const QList<TRecusa> tabela = Montar();
    return tabela;
}

const TRecusa& Recusa(TRegra regra)
{
    // Linear search that returns the first row whose rule matches; the table is small, so no index
    // is kept.
    for (const TRecusa& r : Tabela())
        if (r.regra == regra)
            return r;
    // A rule with no row throws std::logic_error, because there is no default row to return.
    throw std::logic_error("regra da autoridade sem linha na tabela de recusas");
}

} // namespace RecusasAutoridade
