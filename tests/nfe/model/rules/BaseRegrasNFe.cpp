/*
 * Builds shared fixtures for the NF-e business-rule tests: a complete model 55 document, a model
 * 65 document, and a TNFeValidarRegras configured for SP in homologation under layout 4.00.
 * VerificarCasos drives each case: it copies the base document, lets the case change it and
 * optionally the validator, and validates at the fixed instant Agora. It then compares the whole
 * Erros text with what ErrosEsperados assembles from the private wording table. Every fixture date
 * is fixed relative to Agora, so date rules give the same result on any run.
 */
#include "tests/nfe/model/rules/BaseRegrasNFe.h"

#include <map>

#include <gtest/gtest.h>

#include "nfe/model/util/ChaveAcesso.h"

namespace BaseRegras {

namespace {

// The authority's wording, keyed by rule code ("769_65" is the NFC-e's 769), kept apart from the
// program's own constants so that a changed character fails a test.
const std::map<QString, QString>& Textos()
{
    // The map is built once, on the first call, by an immediately invoked lambda. C++11 makes this
    // function-local static initialization thread-safe, and later calls return the same map.
    static const std::map<QString, QString> textos = [] {
        const struct
        {
            const char16_t* codigo;
            // Texts are compared character for character, trailing blanks included. Those ending
            // in "[nItem: " are completed by ErrosEsperados with the item number and "]".
            const char16_t* texto;
        } linhas[] = {
        {u"226", u"226-Rejeição: Código da UF do Emitente diverge da UF autorizadora"},
        {u"228", u"228-Rejeição: Data de Emissão muito atrasada"},
        {u"701", u"701-Rejeição: Versão inválida"},
        {u"703", u"703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"},
        {u"897", u"897-Rejeição: Código numérico em formato inválido "},
        {u"253", u"253-Rejeição: Digito Verificador da chave de acesso composta inválida"},
        {u"270", u"270-Rejeição: Código Município do Fato Gerador: dígito inválido"},
        {u"271", u"271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente"},
        {u"570", u"570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC"},
        {u"713", u"713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada"},
        {u"252", u"252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da NF-e difere do ambiente do Web Service)"},
        {u"370", u"370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido"},
        {u"556", u"556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal"},
        {u"557", u"557-A Justificativa de entrada em contingência deve ser informada"},
        {u"558", u"558-Rejeição: Data de entrada em contingência posterior a data de recebimento"},
        {u"569", u"569-Rejeição: Data de entrada em contingência muito atrasada"},
        {u"207", u"207-Rejeição: CNPJ do emitente inválido"},
        {u"272", u"272-Rejeição: Código Município do Emitente: dígito inválido"},
        {u"273", u"273-Rejeição: Código Município do Emitente: difere da UF do emitente"},
        {u"229", u"229-Rejeição: IE do emitente não informada"},
        {u"209", u"209-Rejeição: IE do emitente inválida "},
        {u"208", u"208-Rejeição: CNPJ do destinatário inválido"},
        {u"513", u"513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\""},
        {u"276", u"276-Rejeição: Código Município do Local de Retirada: dígito inválido"},
        {u"277", u"277-Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada"},
        {u"515", u"515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\""},
        {u"278", u"278-Rejeição: Código Município do Local de Entrega: dígito inválido"},
        {u"279", u"279-Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega"},
        {u"542", u"542-Rejeição: CNPJ do Transportador inválido"},
        {u"543", u"543-Rejeição: CPF do Transportador inválido"},
        {u"559", u"559-Rejeição: UF do Transportador não informada"},
        {u"544", u"544-Rejeição: IE do Transportador inválida"},
        {u"325", u"325-Rejeição: CPF autorizado para download inválido"},
        {u"323", u"323-Rejeição: CNPJ autorizado para download inválido"},
        {u"321", u"321-Rejeição: NF-e devolução não possui NF referenciada"},
        {u"504", u"504-Rejeição: Data de Entrada/Saída posterior ao permitido"},
        {u"505", u"505-Rejeição: Data de Entrada/Saída anterior ao permitido"},
        {u"506", u"506-Rejeição: Data de Saída menor que a Data de Emissão"},
        {u"710", u"710-Rejeição: NF-e com formato de DANFE inválido"},
        {u"711", u"711-Rejeição: NF-e com contingência off-line"},
        {u"254", u"254-Rejeição: NF-e complementar não possui NF referenciada"},
        {u"255", u"255-Rejeição: NF-e complementar possui mais de uma NF referenciada"},
        {u"269", u"269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada"},
        {u"678", u"678-Rejeição: NF referenciada com UF diferente da NF-e complementar"},
        {u"794", u"794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio"},
        {u"237", u"237-Rejeição: CPF do destinatário inválido"},
        {u"721", u"721-Rejeição: Operação interestadual deve informar CNPJ ou CPF"},
        {u"723", u"723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final"},
        {u"724", u"724-Rejeição: NF-e sem o nome do destinatário"},
        {u"726", u"726-Rejeição: NF-e sem a informação de endereço do destinatário"},
        {u"509", u"509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior"},
        {u"727", u"727-Rejeição: Operação com Exterior e UF diferente de EX"},
        {u"771", u"771-Rejeição: Operação Interestadual e UF de destino com EX"},
        {u"773", u"773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial"},
        {u"790", u"790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS"},
        {u"768", u"768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento"},
        {u"769", u"769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento"},
        {u"864", u"864-Rejeição: NF-e com indicativo de Operação presencial, fora do estabelecimento e não informada NF referenciada"},
        {u"868", u"868-Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados"},
        {u"895", u"895-Rejeição: Valor do Desconto da Fatura maior que Valor Original da Fatura"},
        {u"902", u"902-Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto"},
        {u"857", u"857-Rejeição: Número da parcela inválido ou não informado"},
        {u"894", u"894-Rejeição: Data de vencimento da parcela não informada ou menor que Data de Emissão"},
        {u"867", u"867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da parcela anterior"},
        {u"851", u"851-Rejeição: Soma do valor das parcelas difere do Valor Líquido da Fatura"},
        {u"789", u"789-Rejeição: NFC-e para destinatário contribuinte de ICMS"},
        {u"704", u"704-Rejeição: NFC-e com Data-Hora de emissão atrasada"},
        {u"705", u"705-Rejeição: NFC-e com data de entrada/saída"},
        {u"706", u"706-Rejeição: NFC-e para operação de entrada"},
        {u"707", u"707-NFC-e para operação interestadual ou com o exterior"},
        {u"709", u"709-Rejeição: NFC-e com formato de DANFE inválido"},
        {u"782", u"782-Rejeição: NFC-e não é autorizada pelo SCAN"},
        {u"783", u"783-Rejeição: NFC-e não é autorizada pela SVC"},
        {u"715", u"715-Rejeição: Rejeição: NFC-e com finalidade inválida"},
        {u"716", u"716-Rejeição: NFC-e em operação não destinada a consumidor final"},
        {u"717", u"717-Rejeição: NFC-e em operação não presencial"},
        {u"785", u"785-Rejeição: NFC-e com entrega a domicílio não permitida pela UF"},
        {u"708", u"708-Rejeição: NFC-e não pode referenciar documento fiscal"},
        {u"718", u"718-Rejeição: NFC-e não deve informar IE de Substituto Tributário"},
        {u"787", u"787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário"},
        {u"729", u"729-Rejeição: NFC-e com informação da IE do destinatário"},
        {u"730", u"730-Rejeição: NFC-e com Inscrição Suframa"},
        {u"753", u"753-Rejeição: NFC-e com Frete"},
        {u"754", u"754-Rejeição: NFC-e com dados do Transportador"},
        {u"786", u"786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador"},
        {u"755", u"755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte"},
        {u"756", u"756-Rejeição: NFC-e com dados do veículo de Transporte"},
        {u"757", u"757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte"},
        {u"758", u"758-Rejeição: NFC-e com dados do Vagão de Transporte"},
        {u"759", u"759-Rejeição: NFC-e com dados da Balsa de Transporte"},
        {u"760", u"760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)"},
        {u"769_65", u"769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento"},
        {u"762", u"762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)"},
        {u"763", u"763-Rejeição: NFC-e com dados de aquisição de Cana"},
        {u"777", u"777-Rejeição: Obrigatória a informação do NCM completo [nItem: "},
        {u"383", u"383-Rejeição: NFC-e Item com CSOSN indevido [nItem: "},
        {u"766", u"766-Rejeição: NFC-e Item com CST indevido [nItem: "},
        {u"725", u"725-Rejeição: NFC-e com CFOP inválido [nItem: "},
        {u"774", u"774-Rejeição: NFC-e com indicador de item não participante do total [nItem: "},
        {u"736", u"736-Rejeição: NFC-e com grupo de Veículos novos [nItem: "},
        {u"738", u"738-Rejeição: NFC-e com grupo de Armamentos [nItem: "},
        {u"348", u"348-Rejeição: NFC-e com grupo RECOPI [nItem: "},
        {u"740", u"740-Rejeição: NFC-e com CST 51-Diferimento [nItem: "},
        {u"741", u"741-Rejeição: NFC-e com Partilha de ICMS entre UF [nItem: "},
        {u"742", u"742-Rejeição: NFC-e com grupo do IPI [nItem: "},
        {u"743", u"743-Rejeição: NFC-e com grupo do II [nItem: "},
        {u"746", u"746-Rejeição: NFC-e com grupo do PIS-ST [nItem: "},
        {u"749", u"749-Rejeição: NFC-e com grupo da COFINS-ST [nItem: "},
        {u"528", u"528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: "},
        {u"625", u"625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM [nItem: "},
        {u"530", u"530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal [nItem: "},
        {u"287", u"287-Rejeição: Código Município do FG - ISSQN: dígito inválido [nItem: "},
        {u"328", u"328-Rejeição: CFOP de devolução para NF-e que não tem finalidade de devolução [nItem: "},
        {u"694", u"694-Rejeição: Não informado o grupo de ICMS para a UF de destino [nItem: "},
        {u"806", u"806-Rejeição: Operação com ICMS-ST sem informação do CEST [nItem: "},
        {u"611", u"611-Rejeição: GTIN (cEAN) inválido [nItem: "},
        {u"882", u"882-Rejeição: GTIN (cEAN) com prefixo inválido [nItem: "},
        {u"885", u"885-Rejeição: GTIN informado, mas não informado o GTIN da unidade tributável [nItem: "},
        {u"612", u"612-Rejeição: GTIN da unidade tributável (cEANTrib) inválido [nItem: "},
        {u"884", u"884-Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: "},
        {u"886", u"886-Rejeição: GTIN da unidade tributável informado, mas não informado o GTIN [nItem: "},
        {u"889", u"889-Rejeição: Obrigatória a informação do GTIN para o produto [nItem: "},
        {u"879", u"879-Rejeição: Informado item Produzido em Escala NÃO Relevante e não informado CNPJ do Fabricante [nItem: "},
        {u"489", u"489-Rejeição: CNPJFab informado inválido (DV ou zeros) [nItem: "},
        {u"854", u"854-Rejeição: Unidade Tributável (tag:uTrib) incompatível com produto informado [nItem: "},
        {u"877", u"877-Rejeição: Data de fabricação maior que a data de processamento [nItem: "},
        {u"870", u"870-Rejeição: Data de validade incompatível com data de fabricação [nItem: "},
        {u"873", u"873-Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: "},
        {u"461", u"461-Rejeição: Informado campos de percentual de GLP e/ou GLGNn e/ou GLGNi para produto diferente de GLP [nItem: "},
        {u"855", u"855-Rejeição: Somatório percentuais de GLP derivado do petróleo, GLGNn e GLGNi diferente de 100 [nItem: "},
        {u"772", u"772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente"},
        {u"531", u"531-Rejeição: Total da BC ICMS difere do somatório dos itens"},
        {u"532", u"532-Rejeição: Total do ICMS difere do somatório dos itens"},
        {u"795", u"795-Rejeição: Total do ICMS desonerado difere do somatório dos itens"},
        {u"533", u"533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens"},
        {u"534", u"534-Rejeição: Total do ICMS-ST difere do somatório dos itens"},
        {u"564", u"564-Rejeição: Total do Produto / Serviço difere do somatório dos itens"},
        {u"535", u"535-Rejeição: Total do Frete difere do somatório dos itens"},
        {u"536", u"536-Rejeição: Total do Seguro difere do somatório dos itens"},
        {u"537", u"537-Rejeição: Total do Desconto difere do somatório dos itens"},
        {u"601", u"601-Rejeição: Total do II difere do somatório dos itens"},
        {u"538", u"538-Rejeição: Total do IPI difere do somatório dos itens"},
        {u"602", u"602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS"},
        {u"603", u"603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS"},
        {u"604", u"604-Rejeição: Total do vOutro difere do somatório dos itens"},
        {u"608", u"608-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ISSQN"},
        {u"609", u"609-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ISSQN"},
        {u"861", u"861-Rejeição: Total do FCP difere do somatório dos itens"},
        {u"862", u"862-Rejeição: Total do FCP ST difere do somatório dos itens"},
        {u"859", u"859-Rejeição: Total do FCP retido anteriormente por Substituição Tributária difere do somatório dos itens"},
        {u"863", u"863-Rejeição: Total do IPI devolvido difere do somatório dos itens"},
        {u"610", u"610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."},
        {u"685", u"685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens"},
        {u"767", u"767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal"},
        {u"899", u"899-Rejeição: Informado incorretamente o campo meio de pagamento"},
        {u"865", u"865-Rejeição: Total dos pagamentos menor que o total da nota"},
        {u"866", u"866-Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota"},
        {u"869", u"869-Rejeição: Valor do troco incorreto"},
        {u"871", u"871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento"},
        };
        // emplace leaves an existing key untouched, so a repeated code would keep its first text.
        // The separate "769_65" key is what lets the two 769 wordings coexist.
        std::map<QString, QString> mapa;
        for (const auto& linha : linhas)
            mapa.emplace(QString::fromUtf16(linha.codigo), QString::fromUtf16(linha.texto));
        return mapa;
    }();
    return textos;
}

// Sets a fixed issuer in UF "SP", the UF Configurar gives the validator. Chave reads CNPJCPF, so
// this must run before Chave.
void Emitente(TNFe& nfe)
{
    TEmit& emit = nfe.Emit;
    emit.CNPJCPF = QStringLiteral("11222333000181");
    emit.xNome = QStringLiteral("LOJA MODELO LTDA");
    emit.xFant = QStringLiteral("LOJA MODELO");
    emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    emit.EnderEmit.nro = QStringLiteral("100");
    emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    emit.EnderEmit.cMun = 3550308;
    emit.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    emit.EnderEmit.UF = QStringLiteral("SP");
    emit.EnderEmit.CEP = 1001000;
    emit.IE = QStringLiteral("110042490114");
    emit.CRT = TnfCRT::crtRegimeNormal;
}

// Sets the fields common to both models; the model, number and emission time come from the caller.
// cUF 35 and tpAmb agree with CodigoUF and Ambiente in Configurar, and cMunFG equals the issuer's
// cMun.
void Identificacao(TNFe& nfe, int modelo, int nNF, TDateTime dEmi)
{
    // The layout version is stored as a double; Configurar sets ve400 to agree with it.
    nfe.infNFe.Versao = 4.00;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 48151623;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = nNF;
    ide.dEmi = dEmi;
    ide.tpNF = TTipoNFe::tnSaida;
    ide.idDest = TnfDestinoOperacao::doInterna;
    ide.cMunFG = 3550308;
    ide.tpEmis = TFisTipoEmissao::teNormal;
    ide.tpAmb = TFisTipoAmbiente::taHomologacao;
    ide.finNFe = TnfFinalidadeNFe::fnNormal;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    ide.procEmi = TFisProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Zavo 1.0");
}

// The key as the writer would store it.
void Chave(TNFe& nfe)
{
    // The key is built from cUF, dEmi, the issuer's CNPJCPF, serie, nNF, cNF and modelo, plus the
    // constant 1. Chave therefore runs last in NFe55 and NFCe65, and a later change to any of
    // these fields leaves ID and cDV as they were.
    const QString chave = GerarChaveAcesso(nfe.Ide.cUF, nfe.Ide.dEmi, nfe.Emit.CNPJCPF, nfe.Ide.serie, nfe.Ide.nNF, 1,
                                           nfe.Ide.cNF, nfe.Ide.modelo);
    nfe.infNFe.ID = QStringLiteral("NFe") + chave;
    nfe.Ide.cDV = ExtrairDigitoChave(chave);
}

TDetCollectionItem& Item(TNFe& nfe, const QString& cProd, const QString& xProd, const QString& NCM,
                         const QString& gtin, Currency vProd)
{
    TDetCollectionItem& det = nfe.Det.New();
    TProd& prod = det.Prod;
    // Det.New() has already appended the item, so Count() includes it: the first call numbers it
    // 1, the second 2.
    prod.nItem = nfe.Det.Count();
    prod.cProd = cProd;
    prod.xProd = xProd;
    prod.NCM = NCM;
    // One GTIN serves both cEAN and cEANTrib, so item 2 carries "SEM GTIN" in both.
    prod.cEAN = gtin;
    prod.cEANTrib = gtin;
    prod.CFOP = QStringLiteral("5102");
    prod.uCom = QStringLiteral("UN");
    prod.uTrib = QStringLiteral("UN");
    prod.qCom = Currency(1);
    prod.qTrib = Currency(1);
    prod.vUnCom = vProd.toDouble();
    prod.vUnTrib = vProd.toDouble();
    prod.vProd = vProd;
    prod.IndTot = TnfIndicadorTotal::itSomaTotalNFe;
    det.Imposto.ICMS.orig = TOrigemMercadoria::oeNacional;
    return det;
}

// Item 1: GTIN, ICMS 00 on 20.00 at 18 %; item 2: "SEM GTIN", ICMS 40. PIS and COFINS on both.
void Itens(TNFe& nfe, Currency desconto1, Currency frete2)
{
    TDetCollectionItem& item1 = Item(nfe, QStringLiteral("001"), QStringLiteral("REFRIGERANTE COLA 2L"),
                                     QStringLiteral("22021000"), QStringLiteral("7891000100103"), Currency(20));
    item1.Prod.vDesc = desconto1;
    TICMS& icms = item1.Imposto.ICMS;
    icms.CST = TCSTIcms::cst00;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    icms.vBC = Currency(20);
    icms.pICMS = Currency(18);
    // 3,60 is 18 % of 20,00; these literals use a comma as the decimal separator.
    icms.vICMS = Currency::fromText(u"3,60");
    item1.Imposto.PIS.vPIS = Currency::fromText(u"0,33");
    item1.Imposto.COFINS.vCOFINS = Currency::fromText(u"1,52");
    item1.Imposto.vTotTrib = Currency(6);

    TDetCollectionItem& item2 = Item(nfe, QStringLiteral("002"), QStringLiteral("POTE PLASTICO 1L"),
                                     QStringLiteral("39241000"), QStringLiteral("SEM GTIN"), Currency(80));
    item2.Prod.vFrete = frete2;
    item2.Imposto.ICMS.CST = TCSTIcms::cst40;
    item2.Imposto.PIS.vPIS = Currency::fromText(u"1,32");
    item2.Imposto.COFINS.vCOFINS = Currency::fromText(u"6,08");
    item2.Imposto.vTotTrib = Currency(24);

    // Each total is the sum over the items: vProd 20 + 80 = 100, vBC only item 1's 20, vPIS 0.33 +
    // 1.32 = 1.65, vCOFINS 1.52 + 6.08 = 7.60 and vTotTrib 6 + 24 = 30.
    TICMSTot& total = nfe.Total.ICMSTot;
    total.vBC = Currency(20);
    total.vICMS = Currency::fromText(u"3,60");
    total.vProd = Currency(100);
    total.vFrete = frete2;
    total.vDesc = desconto1;
    total.vPIS = Currency::fromText(u"1,65");
    total.vCOFINS = Currency::fromText(u"7,60");
    total.vTotTrib = Currency(30);
    // vNF stays 100 for both callers. NFe55 passes a discount of 10 and freight of 10, so 100 − 10
    // + 10 = 100, and NFCe65 passes zero for both.
    total.vNF = Currency(100);
}

} // namespace

// Builds a local date and time. The three-argument calls in NFe55 rely on default values for the
// time parts.
TDateTime DataHora(int ano, int mes, int dia, int hora, int minuto, int segundo)
{
    return TDateTime::fromDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
}

// This is the fixed "now" for every validation: NFe55 is issued 30 minutes before it and NFCe65 2
// minutes before.
TDateTime Agora()
{
    return DataHora(2024, 6, 15, 10, 0, 0);
}

// Offsets from 2024-06-15 10:00, the date and clock time of Agora; a negative segundos gives an
// earlier time.
TDateTime AgoraMais(qint64 segundos)
{
    // In UTC, so that no daylight-saving change of the machine's zone moves the result.
    return TDateTime::fromDateTime(QDateTime(QDate(2024, 6, 15), QTime(10, 0), Qt::UTC).addSecs(segundos));
}

// Builds a model 55 sale to a contributor in the issuer's own UF. It has pickup and delivery
// places, one authorised downloader, a carrier, an invoice of two instalments and one payment.
// dSaiEnt at 9:45 falls after the 9:30 emission and before Agora's 10:00.
TNFe NFe55()
{
    TNFe nfe;
    Identificacao(nfe, 55, 1234, DataHora(2024, 6, 15, 9, 30));
    nfe.Ide.dSaiEnt = DataHora(2024, 6, 15, 9, 45);
    nfe.Ide.tpImp = TFisTipoImpressao::tiRetrato;
    nfe.Ide.indFinal = TnfConsumidorFinal::cfNao;
    Emitente(nfe);

    // The destination's municipality differs from the issuer's, but its UF is also "SP", in line
    // with idDest doInterna from Identificacao.
    TDest& dest = nfe.Dest;
    dest.CNPJCPF = QStringLiteral("44555666000181");
    dest.xNome = QStringLiteral("CLIENTE EXEMPLO SA");
    dest.EnderDest.xLgr = QStringLiteral("AVENIDA BRASIL");
    dest.EnderDest.nro = QStringLiteral("200");
    dest.EnderDest.xBairro = QStringLiteral("JARDIM");
    dest.EnderDest.cMun = 3509502;
    dest.EnderDest.xMun = QStringLiteral("CAMPINAS");
    dest.EnderDest.UF = QStringLiteral("SP");
    dest.indIEDest = TindIEDest::inContribuinte;
    dest.IE = QStringLiteral("110042490114");

    // Pickup uses the issuer's CNPJCPF and delivery the destination's, each with a municipality in
    // UF "SP".
    nfe.Retirada.CNPJCPF = nfe.Emit.CNPJCPF;
    nfe.Retirada.xLgr = QStringLiteral("RUA DO DEPOSITO");
    nfe.Retirada.nro = QStringLiteral("10");
    nfe.Retirada.xBairro = QStringLiteral("BRAS");
    nfe.Retirada.cMun = 3550308;
    nfe.Retirada.xMun = QStringLiteral("SAO PAULO");
    nfe.Retirada.UF = QStringLiteral("SP");
    nfe.Entrega.CNPJCPF = dest.CNPJCPF;
    nfe.Entrega.xLgr = QStringLiteral("RUA DA ENTREGA");
    nfe.Entrega.nro = QStringLiteral("20");
    nfe.Entrega.xBairro = QStringLiteral("CAMBUI");
    nfe.Entrega.cMun = 3509502;
    nfe.Entrega.xMun = QStringLiteral("CAMPINAS");
    nfe.Entrega.UF = QStringLiteral("SP");

    // One authorised download party, with an 11-digit CNPJCPF.
    nfe.autXML.New().CNPJCPF = QStringLiteral("12345678909");

    Itens(nfe, Currency(10), Currency(10));

    TTransporta& transporta = nfe.Transp.Transporta;
    nfe.Transp.modFrete = TnfModalidadeFrete::mfContaEmitente;
    transporta.CNPJCPF = QStringLiteral("77888999000181");
    transporta.xNome = QStringLiteral("TRANSPORTES RAPIDOS LTDA");
    transporta.IE = QStringLiteral("110042490114");
    transporta.xEnder = QStringLiteral("RODOVIA ANHANGUERA KM 10");
    transporta.xMun = QStringLiteral("SAO PAULO");
    transporta.UF = QStringLiteral("SP");

    nfe.Cobr.Fat.nFat = QStringLiteral("1234");
    // vOrig equals vLiq with no discount, and the two instalments of 50 below sum to the same 100.
    nfe.Cobr.Fat.vOrig = Currency(100);
    nfe.Cobr.Fat.vLiq = Currency(100);
    const struct
    {
        const char* nDup;
        TDateTime dVenc;
    } parcelas[] = {{"001", DataHora(2024, 7, 15)}, {"002", DataHora(2024, 8, 14)}};
    for (const auto& parcela : parcelas) {
        TDupCollectionItem& dup = nfe.Cobr.Dup.New();
        dup.nDup = QString::fromLatin1(parcela.nDup);
        dup.dVenc = parcela.dVenc;
        dup.vDup = Currency(50);
    }

    // The only payment, 100 by boleto, equals vNF; DefinirVNF keeps them equal through pag[0].
    TpagCollectionItem& pagamento = nfe.pag.New();
    pagamento.indPag = TnfIndicadorPagamento::ipPrazo;
    pagamento.tPag = TnfFormaPagamento::fpBoletoBancario;
    pagamento.vPag = Currency(100);

    // Runs last, after every field the key reads has been set.
    Chave(nfe);
    return nfe;
}

// Builds a model 65 sale to a final consumer, with only indIEDest set on the destination and no
// discount, freight or carrier. It is issued at 9:58, 2 minutes before Agora, and has no dSaiEnt.
TNFe NFCe65()
{
    TNFe nfe;
    Identificacao(nfe, 65, 5678, DataHora(2024, 6, 15, 9, 58));
    nfe.Ide.tpImp = TFisTipoImpressao::tiNFCe;
    nfe.Ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
    Emitente(nfe);
    nfe.Dest.indIEDest = TindIEDest::inNaoContribuinte;

    Itens(nfe, Currency(), Currency());
    nfe.Transp.modFrete = TnfModalidadeFrete::mfSemFrete;

    // Payments of 50 in cash and 60 by debit card total 110, exceeding vNF 100 by exactly the
    // change of 10.
    TpagCollectionItem& dinheiro = nfe.pag.New();
    dinheiro.tPag = TnfFormaPagamento::fpDinheiro;
    dinheiro.vPag = Currency(50);
    TpagCollectionItem& cartao = nfe.pag.New();
    cartao.tPag = TnfFormaPagamento::fpCartaoDebito;
    cartao.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    cartao.vPag = Currency(60);
    nfe.pag.vTroco = Currency(10);

    Chave(nfe);
    return nfe;
}

// Agrees with both base documents: layout 4.00, homologation, cUF 35 and UF "SP"; tpEmis is set as
// the number 1.
void Configurar(TNFeValidarRegras& validador)
{
    validador.VersaoDF = TnfVersaoDF::ve400;
    validador.Ambiente = TFisTipoAmbiente::taHomologacao;
    validador.tpEmis = 1;
    validador.CodigoUF = 35;
    validador.UF = QStringLiteral("SP");
}

// Changes the total while keeping the payments consistent with it. It relies on the payment order
// built by NFe55 (one payment) and NFCe65 (cash, then card).
void DefinirVNF(TNFe& nfe, Currency vNF)
{
    nfe.Total.ICMSTot.vNF = vNF;
    if (nfe.Ide.modelo == 55) {
        nfe.pag[0].vPag = vNF;
    } else {
        // Change stays 10.00: the cash payment makes up the rest of vNF + 10.00 - 60.00.
        nfe.pag[0].vPag = vNF + Currency(10) - nfe.pag[1].vPag;
    }
}

// Builds the exact text the validator is expected to leave in Erros. That is a header with the
// document number and CRLF, then one CRLF-terminated line per entry in the given order. An empty
// list gives an empty string, matching a run with no errors. Example: {777, 2} adds the 777
// wording followed by "2]".
QString ErrosEsperados(const TNFe& nfe, const std::vector<Entrada>& entradas)
{
    if (entradas.empty())
        return QString();
    // nNF is read from the document passed in, so a case that changes the number changes the
    // header too.
    QString texto = QStringLiteral("Erro(s) nas Regras de negócios da NF-e: ") + QString::number(nfe.Ide.nNF)
                    + QStringLiteral("\r\n");
    for (const Entrada& entrada : entradas) {
        QString chave = QString::number(entrada.codigo);
        // Rule 769 has a different wording on model 65, stored under "769_65".
        if (entrada.codigo == 769 && nfe.Ide.modelo == 65)
            chave += QStringLiteral("_65");
        const auto linha = Textos().find(chave);
        // An unknown code records a failure and is skipped, so the text comparison fails as well.
        if (linha == Textos().end()) {
            ADD_FAILURE() << "no text for rule " << chave.toStdString();
            continue;
        }
        texto += linha->second;
        // An nItem of 0 or less marks a document-level rule, which gets no item suffix.
        if (entrada.nItem > 0)
            texto += QString::number(entrada.nItem) + QStringLiteral("]");
        texto += QStringLiteral("\r\n");
    }
    return texto;
}

// Validates the document with the base configuration at Agora. It checks that the returned flag
// agrees with Erros being empty and returns Erros for the caller to compare.
QString Validar(const TNFe& nfe)
{
    // The validator is given the document at construction, and Configurar runs before Validar so
    // the check uses the base settings.
    TNFeValidarRegras validador(nfe);
    Configurar(validador);
    const bool ok = validador.Validar(Agora());
    EXPECT_EQ(ok, validador.Erros.isEmpty());
    return validador.Erros;
}

// Each case works on its own copy of base, so one case's changes never reach the next.
void VerificarCasos(const TNFe& base, const std::vector<Caso>& casos)
{
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe = base;
        caso.mutar(nfe);
        TNFeValidarRegras validador(nfe);
        Configurar(validador);
        // The optional hook runs after Configurar, so it can override any of the base settings.
        if (caso.configurar)
            caso.configurar(validador);
        const bool ok = validador.Validar(Agora());
        // Validar must return true exactly when the case expects no errors.
        EXPECT_EQ(ok, caso.esperado.empty());
        // The expected text is built from the mutated copy, so its header uses the case's nNF and
        // its 769 wording the case's model.
        EXPECT_EQ(validador.Erros.toStdString(), ErrosEsperados(nfe, caso.esperado).toStdString());
    }
}

} // namespace BaseRegras
