#pragma once

// Writes one NF-e or NFC-e model (TNFe) as the XML of the national layout (4.00 and the older
// layouts the model still carries): the NFe root or the nfeProc wrapper with the protocol,
// infNFe and its groups in the layout's order, the QR-code supplement and the signature
// element. The document object of the transmission layer owns one writer per document, copies
// its settings into Opcoes and the technical responsible's IdCSRT and CSRT before each
// generation, calls GerarXml, and takes Document's text and ListaDeAlertas.
//
// The groups live in their own sources: the frame and the shared field writers here
// (TNFeXmlWriter.cpp), identification and references (TNFeXmlWriterIde.cpp), parties
// (TNFeXmlWriterPartes.cpp); the item, tax, total, transport, payment and closing groups are
// the hooks below.

#include <array>

#include <QList>
#include <QString>

#include "nfe/model/codes/TFisTipoCampo.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/model/xml/TFisXmlWriter.h"
#include "nfe/model/xml/TNFeXmlWriterOptions.h"

struct TCIDE;
struct TComb;
struct TDFeReferenciado;
struct TDICollectionItem;
struct TgIS;
struct TIBSCBS;
struct TNFe;
struct TpagCollectionItem;
struct TProd;
struct TSignature;
struct Tencerrante;
struct TveicProd;

// The national NF-e namespace and the XML-DSig namespace.
inline constexpr char16_t NAMESPACE_NFE[] = u"http://www.portalfiscal.inf.br/nfe";
inline constexpr char16_t NAMESPACE_DSIG[] = u"http://www.w3.org/2000/09/xmldsig#";

// Municipality, state and code that an address group writes.
struct TMunicipioResolvido
{
    QString xMun;
    QString UF;
    int cMun = 0;
};

class TNFeXmlWriter : public TFisXmlWriter
{
public:
    // Writes `AOwner`, which is not owned and must outlive the writer.
    explicit TNFeXmlWriter(TNFe& AOwner);

    [[nodiscard]] TNFeXmlWriterOptions& Opcoes();
    [[nodiscard]] const TNFeXmlWriterOptions& Opcoes() const;
    [[nodiscard]] TNFe& NFe() const { return FNFe; }

    // Rebuilds Document and ListaDeAlertas from the model. Writes infNFe.ID, Ide.cDV and Ide.cNF
    // back into the model (so a second generation builds the same key), signature.URI when the
    // signature is written, and the texts the recipient writer replaces. Data problems never
    // raise: each becomes an alert. A failing municipality table raises EFisDFeException.
    void GerarXml() override;
    // The digits of infNFe.ID followed by "-nfe.xml".
    [[nodiscard]] QString ObterNomeArquivo() const;

    // A CNPJ (empty or more than 11 characters) or CPF element for a party's document, by its
    // letters and digits; with CompletarZeros zero-filled to 14 or 11.
    [[nodiscard]] TXmlElemento EmitirCNPJouCPF(const QString& IdCNPJ, const QString& IdCPF, bool CompletarZeros,
                                               int Ocorrencia, const QString& Documento);
    // A Brazilian CNPJ element (cPais 1058), or an empty mandatory one for another country.
    [[nodiscard]] TXmlElemento EmitirCNPJ(const QString& ID, const QString& Documento, bool Obrigatorio, int cPais);
    // The XML-DSig Signature element holding the signature's values as they are (RSA-SHA1,
    // enveloped and C14N transforms); the static form serves the other fiscal writers.
    [[nodiscard]] TXmlElemento EmitirAssinatura(const TSignature& assinatura);
    [[nodiscard]] static TXmlElemento EmitirAssinatura(TXmlDocumento& doc, const TSignature& assinatura);
    // "EXTERIOR", "EX", 9999999 abroad; otherwise the given values, completed from the
    // municipality table when NormatizarMunicipios is on.
    [[nodiscard]] TMunicipioResolvido ResolverMunicipio(int cMun, const QString& xMun, const QString& UF, int cPais);
    // YYYY-MM-DDThh:mm:ss and the UTC offset of the state cUF, by the time-zone setting read at
    // the start of the current generation.
    [[nodiscard]] QString DataHoraComFuso(TDateTime dataHora, int cUF) const;

    // infNFe.Versao is 3.10 or more.
    bool FpUsar_tcDe4 = false;
    // tcDe4 from 3.10, else tcDe2: the type of rate fields.
    TFisTipoCampo FormatoValor4ou2 = TFisTipoCampo::tcDe2;
    // tcDe10 from 2.00, else tcDe4: the type of unit values.
    TFisTipoCampo FormatoValor10ou4 = TFisTipoCampo::tcDe4;
    // Set and read by the ICMS writer.
    TFisTipoCampo FormatoAliq4ou2 = TFisTipoCampo::tcDe2;
    // The 44-digit access key of the current generation.
    QString FpChaveNFe;
    // The technical responsible's identifier and secret code; the code never reaches an alert,
    // a log line or an exception text.
    int IdCSRT = 0;
    QString CSRT;
    // False at the start of each generation; set by the IBS/CBS item writer, read by the totals.
    bool FpGerarGrupoIBSCBSTot = false;
    // The same for the selective tax: set by the IS item writer, read by the ISTot writer.
    bool FpGerarGrupoISTot = false;

    // A purchase by a public body: ide's gCompraGov and the government groups of IBS/CBS.
    [[nodiscard]] bool EhCompraGovernamental() const;

protected:
    [[nodiscard]] std::unique_ptr<TFisXmlWriterOptions> CriarOpcoes() override;

private:
    [[nodiscard]] TXmlElemento GerarInfNFe();
    [[nodiscard]] TXmlElemento GerarInfNFeSupl();
    [[nodiscard]] TXmlElemento GerarProtNFe();
    [[nodiscard]] bool DeveGerarAssinatura() const;

    // Identification and references (TNFeXmlWriterIde.cpp).
    [[nodiscard]] TXmlElemento GerarIde();
    [[nodiscard]] QList<TXmlElemento> GerarNFref();
    [[nodiscard]] TXmlElemento GerarRefNF(int indice);
    [[nodiscard]] TXmlElemento GerarRefNFP(int indice);
    [[nodiscard]] TXmlElemento GerarRefECF(int indice);
    [[nodiscard]] TXmlElemento GerarGCompraGov();
    [[nodiscard]] TXmlElemento GerarGPagAntecipado();

    // Parties (TNFeXmlWriterPartes.cpp).
    [[nodiscard]] TXmlElemento GerarEmit();
    [[nodiscard]] TXmlElemento GerarEnderEmit();
    [[nodiscard]] TXmlElemento GerarAvulsa();
    [[nodiscard]] TXmlElemento GerarDest();
    [[nodiscard]] TXmlElemento GerarEnderDest(QString& UF);
    [[nodiscard]] TXmlElemento GerarRetirada();
    [[nodiscard]] TXmlElemento GerarEntrega();
    [[nodiscard]] QList<TXmlElemento> GerarAutXML();
    [[nodiscard]] TXmlElemento GerarAgropecuario();

    // Items and product groups (TNFeXmlWriterItens.cpp).
    [[nodiscard]] QList<TXmlElemento> GerarDet();
    [[nodiscard]] TXmlElemento GerarDetItem(int i);
    [[nodiscard]] TXmlElemento GerarProd(int i);
    // cEAN or cEANTrib: "SEM GTIN" written back for a blank one from December 2018, GTIN check.
    [[nodiscard]] TXmlElemento EmitirGTIN(const QString& ID, const QString& TAG, QString& gtin,
                                          const QString& Descricao);
    [[nodiscard]] QList<TXmlElemento> GerarNVE(const TProd& prod);
    [[nodiscard]] QList<TXmlElemento> GerarDI(const TProd& prod);
    [[nodiscard]] QList<TXmlElemento> GerarAdi(const TDICollectionItem& di);
    [[nodiscard]] QList<TXmlElemento> GerarDetExport(const TProd& prod);
    [[nodiscard]] QList<TXmlElemento> GerarRastro(const TProd& prod);
    [[nodiscard]] TXmlElemento GerarVeicProd(const TveicProd& veiculo);
    [[nodiscard]] QList<TXmlElemento> GerarMed(const TProd& prod);
    [[nodiscard]] QList<TXmlElemento> GerarArma(const TProd& prod);
    [[nodiscard]] TXmlElemento GerarComb(const TComb& comb);
    [[nodiscard]] TXmlElemento GerarCIDE(const TCIDE& cide);
    [[nodiscard]] TXmlElemento GerarEncerrante(const Tencerrante& encerrante);
    [[nodiscard]] QList<TXmlElemento> GerarOrigComb(const TComb& comb);
    // ICMSComb, then ICMSInter and ICMSCons when they hold values (layouts below 2.00).
    [[nodiscard]] QList<TXmlElemento> GerarICMSComb(const TComb& comb);
    [[nodiscard]] TXmlElemento EmitirUFCons(const QString& UFcons);
    [[nodiscard]] TXmlElemento GerarImposto(int i);

    // ICMS (TNFeXmlWriterICMS.cpp).
    [[nodiscard]] TXmlElemento GerarICMS(int i);

    // The other item taxes and the item's notes (TNFeXmlWriterImpostos.cpp).
    [[nodiscard]] TXmlElemento GerarIPI(int i);
    [[nodiscard]] TXmlElemento GerarII(int i);
    [[nodiscard]] TXmlElemento GerarPIS(int i);
    [[nodiscard]] TXmlElemento GerarPISST(int i);
    [[nodiscard]] TXmlElemento GerarCOFINS(int i);
    [[nodiscard]] TXmlElemento GerarCOFINSST(int i);
    [[nodiscard]] TXmlElemento GerarISSQN(int i);
    [[nodiscard]] TXmlElemento GerarObsItem(int i);
    // obsCont or obsFisco of an item or of infAdic: the xCampo attribute and xTexto.
    [[nodiscard]] TXmlElemento GerarObservacao(const QString& nome, const QString& idCampo, const QString& idTexto,
                                               const QString& xCampo, const QString& xTexto);

    // Returned goods, presumed credit, interstate share and the totals (TNFeXmlWriterTotais.cpp).
    [[nodiscard]] TXmlElemento GerarImpostoDevol(int i);
    [[nodiscard]] QList<TXmlElemento> GerarGCred(int i);
    [[nodiscard]] TXmlElemento GerarICMSUFDest(int i);
    [[nodiscard]] TXmlElemento GerarTotal();
    [[nodiscard]] TXmlElemento GerarICMSTot();
    [[nodiscard]] TXmlElemento GerarISSQNtot();
    [[nodiscard]] TXmlElemento GerarRetTrib();

    // Transport, billing and payment (TNFeXmlWriterTransporte.cpp).
    [[nodiscard]] TXmlElemento GerarTransp();
    [[nodiscard]] TXmlElemento GerarTransporta();
    [[nodiscard]] TXmlElemento GerarRetTransp();
    // veicTransp or reboque; ids of placa, UF and RNTC.
    [[nodiscard]] TXmlElemento GerarVeiculo(const QString& nome, const std::array<std::u16string_view, 3>& ids,
                                            const QString& placa, const QString& UF, const QString& RNTC);
    [[nodiscard]] QList<TXmlElemento> GerarVol();
    [[nodiscard]] TXmlElemento GerarCobr();
    // From layout 4.00 one pag holding a detPag per payment; below, one pag per payment.
    [[nodiscard]] QList<TXmlElemento> GerarPag();
    void EmitirCamposPagamento(TXmlElemento& grupo, const TpagCollectionItem& pagamento);

    // Closing groups (TNFeXmlWriterFechamento.cpp).
    [[nodiscard]] TXmlElemento GerarInfIntermed();
    [[nodiscard]] TXmlElemento GerarInfAdic();
    [[nodiscard]] TXmlElemento GerarExporta();
    [[nodiscard]] TXmlElemento GerarCompra();
    [[nodiscard]] TXmlElemento GerarCana();
    [[nodiscard]] TXmlElemento GerarInfRespTec();

    // Tax reform: IBS/CBS, the selective tax, referenced documents and their totals
    // (TNFeXmlWriterIBSCBS.cpp).
    [[nodiscard]] TXmlElemento GerarIBSCBS(const TIBSCBS& ibscbs);
    [[nodiscard]] TXmlElemento GerarIS(const TgIS& is);
    [[nodiscard]] TXmlElemento GerarDFeReferenciado(const TDFeReferenciado& referenciado);
    [[nodiscard]] TXmlElemento GerarISTot();
    [[nodiscard]] TXmlElemento GerarIBSCBSTot();

    TNFe& FNFe;
    // The time-zone setting and the computer's offset, read once per generation.
    TTimeZoneConf FFuso;
    QString FOffsetSistema;
};
