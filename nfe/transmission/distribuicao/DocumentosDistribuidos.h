#pragma once

// What the reader of a distribution reply keeps of each document of the batch: the summary of an
// invoice (or of a transport document), the summary of an event, the processed event with its
// detail and its registration, and the batch item that owns them with the decoded text and the
// file it is saved under. Plain records: the reader fills them, the caller reads them.

#include <QString>

#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

// Summary of a document: from resNFe, or read from the full processed document.
struct TresDFe
{
    QString chDFe;
    QString CNPJCPF;
    QString xNome;
    QString IE;
    TDateTime dhEmi;
    TTipoNFe tpNF = TTipoNFe::tnEntrada;
    Currency vNF;
    QString digVal;
    TDateTime dhRecbto;
    QString nProt;
    TSituacaoDFe cSitDFe = TSituacaoDFe::snAutorizado;
};

// Summary of an event (resEvento).
struct TresEvento
{
    int cOrgao = 0;
    QString CNPJCPF;
    QString chDFe;
    TDateTime dhEvento;
    TFisTipoEvento tpEvento = TFisTipoEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString xEvento;
    TDateTime dhRecbto;
    QString nProt;
};

// The transport document named by a transport event.
struct TDetEventoCTe
{
    QString chCTe;
    TModal modal = TModal::mdRodoviario;
    TDateTime dhEmi;
    QString nProt;
    TDateTime dhRecbto;
};

struct TDetEventoEmit
{
    QString CNPJ;
    QString IE;
    QString xNome;
};

// One item of an export endorsement event.
struct TitensAverbadosCollectionItem
{
    TDateTime dhEmbarque;
    TDateTime dhAverbacao;
    QString nDue;
    QString nItem;
    QString nItemDue;
    double qItem = 0;
    QString motAlteracao;
};

struct TprocEvento_DetEvento
{
    QString versao;
    QString descEvento;
    QString nProt;
    QString xJust;
    QString xCorrecao;
    TnfTipoAutor tpAutor = TnfTipoAutor::taEmpresaEmitente;
    QString verAplic;
    TDetEventoCTe CTe;
    TDetEventoEmit emit;
    TFisObjectList<TitensAverbadosCollectionItem> itensAverbados;
};

// The authority's registration of the event (retEvento).
struct TprocEvento_RetInfEvento
{
    QString Id;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chDFe;
    TFisTipoEvento tpEvento = TFisTipoEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QString emailDest;
    int cOrgaoAutor = 0;
    TDateTime dhRegEvento;
    QString nProt;
};

// A processed event (procEventoNFe and its transport-document kin).
struct TprocEvento
{
    QString Id;
    int cOrgao = 0;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString CNPJ;
    QString chDFe;
    TDateTime dhEvento;
    TFisTipoEvento tpEvento = TFisTipoEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString verEvento;
    TprocEvento_DetEvento detEvento;
    TprocEvento_RetInfEvento RetinfEvento;
};

// One document of the batch.
struct TdocZipCollectionItem
{
    QString NSU;
    TSchemaDFe schema = TSchemaDFe::schresNFe;
    // The Base64 text as received.
    QString InfZip;
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
    // The decoded document as the authority sent it, with the UTF-8 XML declaration in front
    // when it had none; never serialised again, so a signature stays valid.
    QString XML;
    // Folder and file name the document is saved under; empty when it gets no name (a schema
    // without one, or a key that is not 44 digits).
    QString NomeArq;
};

using TdocZipCollection = TFisObjectList<TdocZipCollectionItem>;
