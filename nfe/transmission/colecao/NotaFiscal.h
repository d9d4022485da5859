#pragma once

// One document of the engine's collection: its model (TNFe) with a writer and a reader bound to
// it, the XML texts (generated or loaded, signed), the file it lives in and the results of its
// checks. It generates, signs, validates, saves, prints and e-mails itself through the component.

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TNFe;
class TFisDFeDANFeReport;
class TFisNFe;
class TNFeXmlReader;
class TNFeXmlWriter;
class TNotasFiscais;

class NotaFiscal
{
public:
    // A new item with the new-document defaults of the configuration (model, version,
    // environment, emission form, the printer's layout).
    explicit NotaFiscal(TNotasFiscais& AOwner);
    ~NotaFiscal();
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    [[nodiscard]] TNFe& NFe() const { return *FNFe; }
    // Position in the collection, from 0.
    [[nodiscard]] int Index() const;

    // The last generated or loaded XML, declared UTF-8. Setting it normalises the text and keeps
    // it as XMLAssinado too when it holds a signature (else XMLAssinado is emptied).
    [[nodiscard]] const QString& XMLOriginal() const { return FXMLOriginal; }
    void setXMLOriginal(const QString& AValue);
    // XMLOriginal; setting it reads the text into the model (LerXML).
    [[nodiscard]] const QString& XML() const { return FXMLOriginal; }
    void setXML(const QString& AValue) { (void)LerXML(AValue); }
    // The signed XML; reading it while empty signs the document first.
    [[nodiscard]] const QString& XMLAssinado();

    // The document's file, full path (set by saving and loading).
    [[nodiscard]] const QString& NomeArq() const { return FNomeArq; }
    void setNomeArq(const QString& v) { FNomeArq = v; }
    // The writer's alerts of the last generation, one per line (CR LF).
    [[nodiscard]] const QString& Alertas() const { return FAlertas; }
    [[nodiscard]] const QString& ErroValidacao() const { return FErroValidacao; }
    [[nodiscard]] const QString& ErroValidacaoCompleto() const { return FErroValidacaoCompleto; }
    [[nodiscard]] const QString& ErroRegrasdeNegocios() const { return FErroRegrasdeNegocios; }

    // From the protocol kept with the document (NFe().procNFe).
    [[nodiscard]] bool Confirmada() const;
    [[nodiscard]] bool Processada() const;
    [[nodiscard]] bool Cancelada() const;
    [[nodiscard]] int cStat() const;
    [[nodiscard]] QString Msg() const;
    // The digits of the infNFe Id: the 44-digit access key.
    [[nodiscard]] QString NumID() const;

    // Writes the model with the configured writer options and time zone; a NomeArq follows a new
    // key into the same folder. Returns XMLOriginal.
    QString GerarXML();
    // Checks the certificate against the issuer (unless the component has a before-signing hook),
    // generates, signs infNFe, reads the signature back into the model, and for an NFC-e adds the
    // QR code and the consultation address and writes the document again. Saves the signed XML
    // when the configuration says so.
    void Assinar();
    // Schema check of the NFe element of XMLAssinado (else XMLOriginal). Raises EFisNFeException
    // "Falha na validação dos dados da nota: " + nNF (with the validator's detail when
    // ExibirErroSchema is on).
    void Validar();
    // The signature of the NFe element; false with ErroValidacao set, never raises.
    [[nodiscard]] bool VerificarAssinatura();
    // The local rejection rules, at the current time of the configured zone; false with
    // ErroRegrasdeNegocios set.
    [[nodiscard]] bool ValidarRegrasdeNegocios();
    // The same rules on the document as it is written (XMLAssinado, else XMLOriginal, read back
    // into a model of its own): the sums, groups and codes the authority will read, not what the
    // model held beside them. The model's rules when nothing is written yet.
    [[nodiscard]] bool ValidarRegrasComoEscrito();
    // Reads an NFe, nfeProc or procNFe text into a fresh model (the protocol into procNFe).
    // Raises what the reader raises.
    bool LerXML(const QString& AXML);
    // Saves XMLOriginal (generating it first when empty) under CalcularNomeArquivoCompleto of the
    // arguments, which becomes NomeArq.
    bool GravarXML(const QString& NomeArquivo = {}, const QString& PathArquivo = {});
    // XMLOriginal (generated first when empty) as UTF-8 bytes into AStream, emptied first.
    bool GravarStream(QByteArray& AStream);
    // NomeArquivo (NumID + "-nfe.xml" when empty; EFisNFeException "ID Inválido. Impossível
    // Salvar XML" without a key) in PathArquivo, or in the document folder of the configuration;
    // a name that holds a folder is taken as it is.
    [[nodiscard]] QString CalcularNomeArquivoCompleto(const QString& NomeArquivo = {},
                                                      const QString& PathArquivo = {}) const;

    // Through the linked printer; EFisNFeException "Componente DA" + the model name + " não
    // associado." without one.
    void Imprimir();
    void ImprimirPDF();
    bool ImprimirPDF(QByteArray& AStream);

    // E-mails the XML as NumID + "-nfe.xml" (and with EnviaPDF and a printer, the PDF printout,
    // deleted afterwards unless ManterPDFSalvo). EFisNFeException "Componente FisMail não
    // associado" without a mail component; sending failures propagate.
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
                     bool EnviaPDF = true, const QStringList& sCC = {}, const QStringList& Anexos = {},
                     const QStringList& sReplyTo = {}, bool ManterPDFSalvo = true, const QStringList& sBCC = {});

    // No text layout exists: empty. GravarTXT names the file as GravarXML does and writes that
    // empty text beside it, with the extension ".txt".
    [[nodiscard]] QString GerarTXT() const { return {}; }
    bool GravarTXT(const QString& NomeArquivo = {}, const QString& PathArquivo = {});

private:
    void AplicarPadroes();
    void AplicarPadroes(TNFe& ANFe) const;
    [[nodiscard]] bool ValidarRegras(const TNFe& ANFe);
    [[nodiscard]] TFisNFe& FisNFe() const;
    // The linked printer; EFisNFeException naming the model's printout without one.
    [[nodiscard]] TFisDFeDANFeReport& DANFE() const;

    TNotasFiscais& FOwner;
    std::unique_ptr<TNFe> FNFe;
    std::unique_ptr<TNFeXmlWriter> FNFeW;
    std::unique_ptr<TNFeXmlReader> FNFeR;
    QString FXMLOriginal;
    QString FXMLAssinado;
    QString FNomeArq;
    QString FAlertas;
    QString FErroValidacao;
    QString FErroValidacaoCompleto;
    QString FErroRegrasdeNegocios;
};
