/*
 * Applies a protocol from the authority to a loaded document. DocumentoDaChave finds the document
 * by comparing the key's digits with each NumID, and ConferirDigest can compare the digests.
 * Aplicar copies the protocol into procNFe, rebuilds nfeProc and hands over to Salvar. Callers run
 * ConferirDigest before Aplicar, because it raises before any field of the document has changed.
 */
#include "nfe/transmission/servicos/autorizacao/ProtocoloNFe.h"

#include <QFile>

#include "nfe/model/TNFe.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TextoXmlUTF8.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/proc/TGeradorProcNFe.h"

namespace ProtocoloNFe {

NotaFiscal* DocumentoDaChave(const TNotasFiscais& notas, const QString& chave)
{
    const QString digitos = DigitosDFe::SomenteDigitos(chave);
    // A key with no digits returns at once, so it never matches a document whose NumID is empty.
    if (digitos.isEmpty())
        return nullptr;
    for (int i = 0; i < notas.Count(); ++i) {
        if (notas.Items(i).NumID() == digitos)
            return &notas.Items(i);
    }
    return nullptr;
}

void ConferirDigest(const TFisNFe& fisNFe, const NotaFiscal& nota, const QString& digVal, const QString& chave)
{
    // There is no check when the option is off or the protocol has no digest, and a document
    // without its own DigestValue also passes below.
    if (!fisNFe.Configuracoes().Geral().ValidarDigest() || digVal.isEmpty())
        return;
    const QString& doDocumento = nota.NFe().signature.DigestValue;
    if (!doDocumento.isEmpty() && doDocumento.compare(digVal, Qt::CaseInsensitive) != 0)
        throw EFisNFeException(QStringLiteral("DigestValue do documento ") + chave + QStringLiteral(" não confere."));
}

QString GerarNFeProc(const QString& xmlNFe, const QString& xmlProtocolo, const QString& versao)
{
    TProcNFe proc;
    // The declaration is removed because the signed NFe is embedded inside nfeProc.
    proc.XML_NFe = RemoverDeclaracaoXml(xmlNFe);
    proc.XML_prot = xmlProtocolo;
    proc.Versao = versao;
    TGeradorProcNFe gerador(proc);
    if (!gerador.GerarXML())
        return {};
    return gerador.Gerador().ArquivoFormatoXML;
}

void Aplicar(TFisNFe& fisNFe, NotaFiscal& nota, const TProcNFe& protocolo, const QString& versao)
{
    TProcNFe& proc = nota.NFe().procNFe;
    proc.tpAmb = protocolo.tpAmb;
    proc.verAplic = protocolo.verAplic;
    proc.chNFe = protocolo.chNFe;
    proc.dhRecbto = protocolo.dhRecbto;
    proc.nProt = protocolo.nProt;
    proc.digVal = protocolo.digVal;
    proc.cStat = protocolo.cStat;
    proc.xMotivo = protocolo.xMotivo;
    proc.cMsg = protocolo.cMsg;
    proc.xMsg = protocolo.xMsg;
    proc.XML_prot = protocolo.XML_prot;
    // A rejection still leaves its protocol in procNFe; only a processed cStat goes on to nfeProc
    // and saving.
    if (!TFisNFe::CstatProcessado(protocolo.cStat))
        return;

    const QString nfeProc = GerarNFeProc(nota.XMLAssinado(), protocolo.XML_prot, versao);
    // If the builder refuses, the old XMLOriginal stays and is still saved.
    if (!nfeProc.isEmpty())
        nota.setXMLOriginal(nfeProc);
    Salvar(fisNFe, nota);
}

void Salvar(TFisNFe& fisNFe, NotaFiscal& nota)
{
    const TArquivosConfNFe& arquivos = fisNFe.Configuracoes().Arquivos();
    if (!arquivos.Salvar() || (arquivos.SalvarApenasNFeProcessadas() && !nota.Processada()))
        return;
    const QString atual = nota.NomeArq();
    const bool existe = !atual.isEmpty() && QFile::exists(atual);
    if (existe)
        fisNFe.Gravar(atual, nota.XMLOriginal());
    // When the computed name differs from an existing NomeArq, both the old file and the new one
    // receive the text.
    if (!existe || atual != nota.CalcularNomeArquivoCompleto())
        nota.GravarXML();
}

} // namespace ProtocoloNFe
