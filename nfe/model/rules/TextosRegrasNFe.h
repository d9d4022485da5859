/*
 * Holds the rejection texts that TNFeValidarRegras reports, as UTF-16 constants grouped in the
 * order of the validation stages. Each text begins with the number in its identifier, followed by
 * a hyphen. Because they are inline constexpr char16_t arrays, every unit that includes the header
 * shares one definition fixed at compile time. In the closing stage, ValidarFechamento,
 * ValidarTotais and ValidarPagamento pass them to Falhar, either directly or through a table of
 * item sum, declared total and text. The wording is what gets reported, so editing a text changes
 * the message itself.
 */
#pragma once

// The tax authority's wording of every rejection that TNFeValidarRegras reports, copied
// character for character: the authority's own quirks (a doubled "Rejeição:", a missing
// "Rejeição", a trailing blank) are part of the text the shop sees and searches for.

namespace TextosRegrasNFe {

// Header stage, every model.
inline constexpr char16_t R226[] = u"226-Rejeição: Código da UF do Emitente diverge da UF autorizadora";
inline constexpr char16_t R228[] = u"228-Rejeição: Data de Emissão muito atrasada";
inline constexpr char16_t R701[] = u"701-Rejeição: Versão inválida";
inline constexpr char16_t R703[] = u"703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento";
inline constexpr char16_t R897[] = u"897-Rejeição: Código numérico em formato inválido ";

// Document stage, every model.
inline constexpr char16_t R253[] = u"253-Rejeição: Digito Verificador da chave de acesso composta inválida";
inline constexpr char16_t R270[] = u"270-Rejeição: Código Município do Fato Gerador: dígito inválido";
inline constexpr char16_t R271[] = u"271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente";
inline constexpr char16_t R570[] = u"570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC";
inline constexpr char16_t R713[] = u"713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada";
inline constexpr char16_t R252[] = u"252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da NF-e difere do ambiente do Web Service)";
inline constexpr char16_t R370[] = u"370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido";
inline constexpr char16_t R556[] = u"556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal";
inline constexpr char16_t R557[] = u"557-A Justificativa de entrada em contingência deve ser informada";
inline constexpr char16_t R558[] = u"558-Rejeição: Data de entrada em contingência posterior a data de recebimento";
inline constexpr char16_t R569[] = u"569-Rejeição: Data de entrada em contingência muito atrasada";
inline constexpr char16_t R207[] = u"207-Rejeição: CNPJ do emitente inválido";
inline constexpr char16_t R272[] = u"272-Rejeição: Código Município do Emitente: dígito inválido";
inline constexpr char16_t R273[] = u"273-Rejeição: Código Município do Emitente: difere da UF do emitente";
inline constexpr char16_t R229[] = u"229-Rejeição: IE do emitente não informada";
inline constexpr char16_t R209[] = u"209-Rejeição: IE do emitente inválida ";
inline constexpr char16_t R208[] = u"208-Rejeição: CNPJ do destinatário inválido";
// The \" escapes are C++ syntax: the message itself holds plain double quotes around EX, and R515
// and R509 are written the same way.
inline constexpr char16_t R513[] = u"513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\"";
inline constexpr char16_t R276[] = u"276-Rejeição: Código Município do Local de Retirada: dígito inválido";
inline constexpr char16_t R277[] = u"277-Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada";
inline constexpr char16_t R515[] = u"515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\"";
inline constexpr char16_t R278[] = u"278-Rejeição: Código Município do Local de Entrega: dígito inválido";
inline constexpr char16_t R279[] = u"279-Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega";
inline constexpr char16_t R542[] = u"542-Rejeição: CNPJ do Transportador inválido";
inline constexpr char16_t R543[] = u"543-Rejeição: CPF do Transportador inválido";
inline constexpr char16_t R559[] = u"559-Rejeição: UF do Transportador não informada";
inline constexpr char16_t R544[] = u"544-Rejeição: IE do Transportador inválida";

// Download authorisations, once per entry.
inline constexpr char16_t R325[] = u"325-Rejeição: CPF autorizado para download inválido";
inline constexpr char16_t R323[] = u"323-Rejeição: CNPJ autorizado para download inválido";

// NF-e (model 55) stage.
inline constexpr char16_t R321[] = u"321-Rejeição: NF-e devolução não possui NF referenciada";
inline constexpr char16_t R504[] = u"504-Rejeição: Data de Entrada/Saída posterior ao permitido";
inline constexpr char16_t R505[] = u"505-Rejeição: Data de Entrada/Saída anterior ao permitido";
inline constexpr char16_t R506[] = u"506-Rejeição: Data de Saída menor que a Data de Emissão";
inline constexpr char16_t R710[] = u"710-Rejeição: NF-e com formato de DANFE inválido";
inline constexpr char16_t R711[] = u"711-Rejeição: NF-e com contingência off-line";
inline constexpr char16_t R254[] = u"254-Rejeição: NF-e complementar não possui NF referenciada";
inline constexpr char16_t R255[] = u"255-Rejeição: NF-e complementar possui mais de uma NF referenciada";
inline constexpr char16_t R269[] = u"269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada";
inline constexpr char16_t R678[] = u"678-Rejeição: NF referenciada com UF diferente da NF-e complementar";
inline constexpr char16_t R794[] = u"794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio";
inline constexpr char16_t R237[] = u"237-Rejeição: CPF do destinatário inválido";
inline constexpr char16_t R721[] = u"721-Rejeição: Operação interestadual deve informar CNPJ ou CPF";
inline constexpr char16_t R723[] = u"723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final";
inline constexpr char16_t R724[] = u"724-Rejeição: NF-e sem o nome do destinatário";
inline constexpr char16_t R726[] = u"726-Rejeição: NF-e sem a informação de endereço do destinatário";
inline constexpr char16_t R509[] = u"509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior";
inline constexpr char16_t R727[] = u"727-Rejeição: Operação com Exterior e UF diferente de EX";
inline constexpr char16_t R771[] = u"771-Rejeição: Operação Interestadual e UF de destino com EX";
inline constexpr char16_t R773[] = u"773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial";
inline constexpr char16_t R790[] = u"790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS";
inline constexpr char16_t R768[] = u"768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento";
// Model 55 has its own text for 769; the model 65 text is R769_65.
inline constexpr char16_t R769[] = u"769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento";
inline constexpr char16_t R864[] = u"864-Rejeição: NF-e com indicativo de Operação presencial, fora do estabelecimento e não informada NF referenciada";
inline constexpr char16_t R868[] = u"868-Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados";
inline constexpr char16_t R895[] = u"895-Rejeição: Valor do Desconto da Fatura maior que Valor Original da Fatura";
inline constexpr char16_t R902[] = u"902-Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto";
inline constexpr char16_t R857[] = u"857-Rejeição: Número da parcela inválido ou não informado";
inline constexpr char16_t R894[] = u"894-Rejeição: Data de vencimento da parcela não informada ou menor que Data de Emissão";
inline constexpr char16_t R867[] = u"867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da parcela anterior";
inline constexpr char16_t R851[] = u"851-Rejeição: Soma do valor das parcelas difere do Valor Líquido da Fatura";

// NFC-e (model 65) stage.
inline constexpr char16_t R789[] = u"789-Rejeição: NFC-e para destinatário contribuinte de ICMS";
inline constexpr char16_t R704[] = u"704-Rejeição: NFC-e com Data-Hora de emissão atrasada";
inline constexpr char16_t R705[] = u"705-Rejeição: NFC-e com data de entrada/saída";
inline constexpr char16_t R706[] = u"706-Rejeição: NFC-e para operação de entrada";
inline constexpr char16_t R707[] = u"707-NFC-e para operação interestadual ou com o exterior";
inline constexpr char16_t R709[] = u"709-Rejeição: NFC-e com formato de DANFE inválido";
inline constexpr char16_t R782[] = u"782-Rejeição: NFC-e não é autorizada pelo SCAN";
inline constexpr char16_t R783[] = u"783-Rejeição: NFC-e não é autorizada pela SVC";
inline constexpr char16_t R715[] = u"715-Rejeição: Rejeição: NFC-e com finalidade inválida";
inline constexpr char16_t R716[] = u"716-Rejeição: NFC-e em operação não destinada a consumidor final";
inline constexpr char16_t R717[] = u"717-Rejeição: NFC-e em operação não presencial";
inline constexpr char16_t R785[] = u"785-Rejeição: NFC-e com entrega a domicílio não permitida pela UF";
inline constexpr char16_t R708[] = u"708-Rejeição: NFC-e não pode referenciar documento fiscal";
inline constexpr char16_t R718[] = u"718-Rejeição: NFC-e não deve informar IE de Substituto Tributário";
inline constexpr char16_t R787[] = u"787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário";
inline constexpr char16_t R729[] = u"729-Rejeição: NFC-e com informação da IE do destinatário";
inline constexpr char16_t R730[] = u"730-Rejeição: NFC-e com Inscrição Suframa";
inline constexpr char16_t R753[] = u"753-Rejeição: NFC-e com Frete";
inline constexpr char16_t R754[] = u"754-Rejeição: NFC-e com dados do Transportador";
inline constexpr char16_t R786[] = u"786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador";
inline constexpr char16_t R755[] = u"755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte";
inline constexpr char16_t R756[] = u"756-Rejeição: NFC-e com dados do veículo de Transporte";
inline constexpr char16_t R757[] = u"757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte";
inline constexpr char16_t R758[] = u"758-Rejeição: NFC-e com dados do Vagão de Transporte";
inline constexpr char16_t R759[] = u"759-Rejeição: NFC-e com dados da Balsa de Transporte";
inline constexpr char16_t R760[] = u"760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)";
// This text shares the code 769 with R769. The suffix only keeps the two identifiers apart, and
// the wording differs by naming NFC-e instead of NF-e.
inline constexpr char16_t R769_65[] = u"769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento";
inline constexpr char16_t R762[] = u"762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)";
inline constexpr char16_t R763[] = u"763-Rejeição: NFC-e com dados de aquisição de Cana";

// Item stage: each text ends with "[nItem: "; the item number and "]" follow.
inline constexpr char16_t R777[] = u"777-Rejeição: Obrigatória a informação do NCM completo [nItem: ";
inline constexpr char16_t R383[] = u"383-Rejeição: NFC-e Item com CSOSN indevido [nItem: ";
inline constexpr char16_t R766[] = u"766-Rejeição: NFC-e Item com CST indevido [nItem: ";
inline constexpr char16_t R725[] = u"725-Rejeição: NFC-e com CFOP inválido [nItem: ";
inline constexpr char16_t R774[] = u"774-Rejeição: NFC-e com indicador de item não participante do total [nItem: ";
inline constexpr char16_t R736[] = u"736-Rejeição: NFC-e com grupo de Veículos novos [nItem: ";
inline constexpr char16_t R738[] = u"738-Rejeição: NFC-e com grupo de Armamentos [nItem: ";
inline constexpr char16_t R348[] = u"348-Rejeição: NFC-e com grupo RECOPI [nItem: ";
inline constexpr char16_t R740[] = u"740-Rejeição: NFC-e com CST 51-Diferimento [nItem: ";
inline constexpr char16_t R741[] = u"741-Rejeição: NFC-e com Partilha de ICMS entre UF [nItem: ";
inline constexpr char16_t R742[] = u"742-Rejeição: NFC-e com grupo do IPI [nItem: ";
inline constexpr char16_t R743[] = u"743-Rejeição: NFC-e com grupo do II [nItem: ";
inline constexpr char16_t R746[] = u"746-Rejeição: NFC-e com grupo do PIS-ST [nItem: ";
inline constexpr char16_t R749[] = u"749-Rejeição: NFC-e com grupo da COFINS-ST [nItem: ";
inline constexpr char16_t R528[] = u"528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: ";
inline constexpr char16_t R625[] = u"625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM [nItem: ";
inline constexpr char16_t R530[] = u"530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal [nItem: ";
inline constexpr char16_t R287[] = u"287-Rejeição: Código Município do FG - ISSQN: dígito inválido [nItem: ";
inline constexpr char16_t R611[] = u"611-Rejeição: GTIN (cEAN) inválido [nItem: ";
inline constexpr char16_t R882[] = u"882-Rejeição: GTIN (cEAN) com prefixo inválido [nItem: ";
inline constexpr char16_t R885[] = u"885-Rejeição: GTIN informado, mas não informado o GTIN da unidade tributável [nItem: ";
inline constexpr char16_t R612[] = u"612-Rejeição: GTIN da unidade tributável (cEANTrib) inválido [nItem: ";
inline constexpr char16_t R884[] = u"884-Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: ";
inline constexpr char16_t R886[] = u"886-Rejeição: GTIN da unidade tributável informado, mas não informado o GTIN [nItem: ";
inline constexpr char16_t R889[] = u"889-Rejeição: Obrigatória a informação do GTIN para o produto [nItem: ";
inline constexpr char16_t R879[] = u"879-Rejeição: Informado item Produzido em Escala NÃO Relevante e não informado CNPJ do Fabricante [nItem: ";
inline constexpr char16_t R489[] = u"489-Rejeição: CNPJFab informado inválido (DV ou zeros) [nItem: ";
inline constexpr char16_t R854[] = u"854-Rejeição: Unidade Tributável (tag:uTrib) incompatível com produto informado [nItem: ";
inline constexpr char16_t R877[] = u"877-Rejeição: Data de fabricação maior que a data de processamento [nItem: ";
inline constexpr char16_t R870[] = u"870-Rejeição: Data de validade incompatível com data de fabricação [nItem: ";
inline constexpr char16_t R873[] = u"873-Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: ";
inline constexpr char16_t R461[] = u"461-Rejeição: Informado campos de percentual de GLP e/ou GLGNn e/ou GLGNi para produto diferente de GLP [nItem: ";
inline constexpr char16_t R328[] = u"328-Rejeição: CFOP de devolução para NF-e que não tem finalidade de devolução [nItem: ";
inline constexpr char16_t R694[] = u"694-Rejeição: Não informado o grupo de ICMS para a UF de destino [nItem: ";
inline constexpr char16_t R806[] = u"806-Rejeição: Operação com ICMS-ST sem informação do CEST [nItem: ";
inline constexpr char16_t R855[] = u"855-Rejeição: Somatório percentuais de GLP derivado do petróleo, GLGNn e GLGNi diferente de 100 [nItem: ";

// Closing stage: totals, invoice total, tax approximation and payment.
inline constexpr char16_t R772[] = u"772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente";
// First row of the comparison table in ValidarTotais. A row's text is reported when Difere finds
// the declared ICMSTot or ISSQNtot value unlike the matching item sum. No row stops the loop, so
// one invoice can receive several of these texts.
inline constexpr char16_t R531[] = u"531-Rejeição: Total da BC ICMS difere do somatório dos itens";
inline constexpr char16_t R532[] = u"532-Rejeição: Total do ICMS difere do somatório dos itens";
// Compares the desonerated ICMS sum. The same sum is also subtracted when the expected vNF behind
// R610 is built.
inline constexpr char16_t R795[] = u"795-Rejeição: Total do ICMS desonerado difere do somatório dos itens";
inline constexpr char16_t R533[] = u"533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens";
// The item ICMS-ST sum is compared with the total's vST field, not a field named vICMSST.
inline constexpr char16_t R534[] = u"534-Rejeição: Total do ICMS-ST difere do somatório dos itens";
inline constexpr char16_t R564[] = u"564-Rejeição: Total do Produto / Serviço difere do somatório dos itens";
inline constexpr char16_t R535[] = u"535-Rejeição: Total do Frete difere do somatório dos itens";
inline constexpr char16_t R536[] = u"536-Rejeição: Total do Seguro difere do somatório dos itens";
inline constexpr char16_t R537[] = u"537-Rejeição: Total do Desconto difere do somatório dos itens";
inline constexpr char16_t R601[] = u"601-Rejeição: Total do II difere do somatório dos itens";
inline constexpr char16_t R538[] = u"538-Rejeição: Total do IPI difere do somatório dos itens";
// R602 and R603 compare the PIS and COFINS of items under ICMS with ICMSTot. R608 and R609 compare
// the ISSQN items' sums with ISSQNtot, so the same tax has two texts depending on the group.
inline constexpr char16_t R602[] = u"602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS";
inline constexpr char16_t R603[] = u"603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS";
inline constexpr char16_t R604[] = u"604-Rejeição: Total do vOutro difere do somatório dos itens";
inline constexpr char16_t R608[] = u"608-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ISSQN";
inline constexpr char16_t R609[] = u"609-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ISSQN";
// Checked for every model, unlike R862, R859 and R863 below, which ValidarTotais checks only when
// the model is 55.
inline constexpr char16_t R861[] = u"861-Rejeição: Total do FCP difere do somatório dos itens";
inline constexpr char16_t R862[] = u"862-Rejeição: Total do FCP ST difere do somatório dos itens";
inline constexpr char16_t R859[] = u"859-Rejeição: Total do FCP retido anteriormente por Substituição Tributária difere do somatório dos itens";
inline constexpr char16_t R863[] = u"863-Rejeição: Total do IPI devolvido difere do somatório dos itens";
// The expected total V is vProd + vFrete + vSeg + vOutro + vII + vIPI + ISSQN vServ + vPISST +
// vCOFINSST. Unless billing is direct, vICMSST, vFCPST, vICMSMonoReten and vIPIDevol are added
// too, and vDesc and vICMSDeson are then subtracted. vNF passes within 0.009 of V or of V +
// vICMSDeson, and imports are not checked. Example: vProd 100, frete 10, desc 5, deson 3 gives V
// 102, so vNF 102 or 105 pass while 104 fails.
inline constexpr char16_t R610[] = u"610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.";
// The approximate tax total is compared with its item sum for every model, imports included.
inline constexpr char16_t R685[] = u"685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens";
// Used only for model 65 outside version 4.00. There, the sum P of every pag entry's vPag must
// match vNF under Difere with no tolerance argument, and the change value vTroco plays no part.
inline constexpr char16_t R767[] = u"767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal";
// Model 65, version 4.00, normal or complementary purpose. The loop stops at the first "sem
// pagamento" entry, so the text appears at most once however many such entries exist.
inline constexpr char16_t R899[] = u"899-Rejeição: Informado incorretamente o campo meio de pagamento";
// Same case as R899, model 65 only: payments below the invoice total, e.g. P 80 against vNF 90.
inline constexpr char16_t R865[] = u"865-Rejeição: Total dos pagamentos menor que o total da nota";
// Version 4.00, normal or complementary purpose, any model: payments above vNF with a zero vTroco,
// e.g. P 100, vNF 90, vTroco 0.
inline constexpr char16_t R866[] = u"866-Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota";
// When vTroco is positive, P minus vTroco must equal vNF. For example, P 100 with vTroco 10 and
// vNF 90 passes, while vTroco 5 leaves 95 and is refused.
inline constexpr char16_t R869[] = u"869-Rejeição: Valor do troco incorreto";
// Returns in version 4.00: the text is reported once per entry that is not "sem pagamento", so two
// such entries give it twice. An empty pag list passes.
inline constexpr char16_t R871[] = u"871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento";

} // namespace TextosRegrasNFe
