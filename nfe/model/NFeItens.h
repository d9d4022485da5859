/*
 * Models each invoice item as a TDetCollectionItem, which pairs a TProd with the TImposto from
 * NFeImpostos.h and adds return, note and reference fields; TDetCollection gathers the items.
 * Repeating sub-groups, such as declared codes, import declarations and their additions, export
 * details, batches, medicines, weapons, presumed credits and fuel origins, each come as an item
 * struct plus an empty class deriving from TFisObjectList of that item. Single sub-groups such as
 * the vehicle and the fuel are held by value and so always exist. Each struct's static Campos
 * hands a visitor a name and a member pointer per field, and passes a whole collection or group as
 * one entry.
 */
#pragma once

// The items of an NF-e or NFC-e and the product group of each item with its sub-groups: declared
// nomenclature codes, import declarations, export details, batches, new vehicles, medicines,
// weapons, fuels and presumed-credit entries.
//
// Classes: TobsItemNFe, TobsItem, TDFeReferenciado, TNVECollectionItem, TNVECollection,
// TAdiCollectionItem, TAdiCollection, TDICollectionItem, TDICollection, TdetExportCollectionItem,
// TdetExportCollection, TRastroCollectionItem, TRastroCollection, TMedCollectionItem,
// TMedCollection, TArmaCollectionItem, TArmaCollection, TCredPresumidoCollectionItem,
// TCredPresumidoCollection, TveicProd, TCIDE, TICMSComb, TICMSInter, TICMSCons, Tencerrante,
// TorigCombCollectionItem, TorigCombCollection, TComb, TProd, TDetCollectionItem, TDetCollection.
//
// Fields are plain public members holding the values as given (the model validates and computes
// nothing); `Campos` names each field in declaration order for the test fixtures that fill and
// compare whole documents.

#include "nfe/model/NFeImpostos.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"

// A note of the item (TobsItem) or of the document (TobsContCollectionItem,
// TobsFiscoCollectionItem): field name and content.
template <class T>
struct TobsItemNFe : TFisObjeto<T>
{
    QString xCampo;
    QString xTexto;

    template <class V>
    static void Campos(V&& v)
    {
        // Inside the template, TobsItemNFe names TobsItemNFe<T>, so these are pointers to members
        // of the base. The language converts them to members of T where needed, so a derived type
        // such as TobsItem gets these two entries without adding any.
        v("xCampo", &TobsItemNFe::xCampo);
        v("xTexto", &TobsItemNFe::xTexto);
    }
};

// Deriving with itself as T makes its TFisObjeto base TFisObjeto<TobsItem>, while its fields and
// Campos come from TobsItemNFe.
struct TobsItem : TobsItemNFe<TobsItem>
{
};

// A reference to an item of another document.
struct TDFeReferenciado : TFisObjeto<TDFeReferenciado>
{
    QString chaveAcesso;
    // An int starting at 0, separate from TProd::nItem of the item that holds this reference.
    int nItem = 0;

    template <class V>
    static void Campos(V&& v)
    {
        v("chaveAcesso", &TDFeReferenciado::chaveAcesso);
        v("nItem", &TDFeReferenciado::nItem);
    }
};

// A declared nomenclature code.
struct TNVECollectionItem : TFisObjeto<TNVECollectionItem>
{
    QString NVE;

    template <class V>
    static void Campos(V&& v)
    {
        v("NVE", &TNVECollectionItem::NVE);
    }
};

// Adds nothing to TFisObjectList<TNVECollectionItem> but a distinct type name. The other empty
// collection classes in this file are built the same way.
class TNVECollection : public TFisObjectList<TNVECollectionItem>
{
};

// An addition of an import declaration.
struct TAdiCollectionItem : TFisObjeto<TAdiCollectionItem>
{
    int nAdicao = 0;
    int nSeqAdi = 0;
    QString cFabricante;
    Currency vDescDI;
    QString nDraw;

    template <class V>
    static void Campos(V&& v)
    {
        v("nAdicao", &TAdiCollectionItem::nAdicao);
        v("nSeqAdi", &TAdiCollectionItem::nSeqAdi);
        v("cFabricante", &TAdiCollectionItem::cFabricante);
        v("vDescDI", &TAdiCollectionItem::vDescDI);
        v("nDraw", &TAdiCollectionItem::nDraw);
    }
};

class TAdiCollection : public TFisObjectList<TAdiCollectionItem>
{
};

// An import declaration.
struct TDICollectionItem : TFisObjeto<TDICollectionItem>
{
    QString nDi;
    TDateTime dDi;
    QString xLocDesemb;
    QString UFDesemb;
    TDateTime dDesemb;
    // The empty braces value-initialise the enumeration to its zero value, whatever enumerator
    // that is. tpIntermedio, tpArma, tpOP, condVeic and indImport work the same way.
    TnfTipoViaTransp tpViaTransp{};
    Currency vAFRMM;
    TnfTipoIntermedio tpIntermedio{};
    QString CNPJ;
    QString UFTerceiro;
    QString cExportador;
    // Each import declaration owns its own list of additions, so an addition is reached through DI
    // and then adi. Campos hands over the whole list as a single entry.
    TAdiCollection adi;

    template <class V>
    static void Campos(V&& v)
    {
        v("nDi", &TDICollectionItem::nDi);
        v("dDi", &TDICollectionItem::dDi);
        v("xLocDesemb", &TDICollectionItem::xLocDesemb);
        v("UFDesemb", &TDICollectionItem::UFDesemb);
        v("dDesemb", &TDICollectionItem::dDesemb);
        v("tpViaTransp", &TDICollectionItem::tpViaTransp);
        v("vAFRMM", &TDICollectionItem::vAFRMM);
        v("tpIntermedio", &TDICollectionItem::tpIntermedio);
        v("CNPJ", &TDICollectionItem::CNPJ);
        v("UFTerceiro", &TDICollectionItem::UFTerceiro);
        v("cExportador", &TDICollectionItem::cExportador);
        v("adi", &TDICollectionItem::adi);
    }
};

class TDICollection : public TFisObjectList<TDICollectionItem>
{
};

// An export detail.
struct TdetExportCollectionItem : TFisObjeto<TdetExportCollectionItem>
{
    QString nDraw;
    QString nRE;
    QString chNFe;
    Currency qExport;

    template <class V>
    static void Campos(V&& v)
    {
        v("nDraw", &TdetExportCollectionItem::nDraw);
        v("nRE", &TdetExportCollectionItem::nRE);
        v("chNFe", &TdetExportCollectionItem::chNFe);
        v("qExport", &TdetExportCollectionItem::qExport);
    }
};

class TdetExportCollection : public TFisObjectList<TdetExportCollectionItem>
{
};

// A traceability batch.
struct TRastroCollectionItem : TFisObjeto<TRastroCollectionItem>
{
    QString nLote;
    // The batch quantity is Currency. dFab and dVal have no initialiser and hold TDateTime's
    // default value until set.
    Currency qLote;
    TDateTime dFab;
    TDateTime dVal;
    QString cAgreg;

    template <class V>
    static void Campos(V&& v)
    {
        v("nLote", &TRastroCollectionItem::nLote);
        v("qLote", &TRastroCollectionItem::qLote);
        v("dFab", &TRastroCollectionItem::dFab);
        v("dVal", &TRastroCollectionItem::dVal);
        v("cAgreg", &TRastroCollectionItem::cAgreg);
    }
};

class TRastroCollection : public TFisObjectList<TRastroCollectionItem>
{
};

// A medicine.
struct TMedCollectionItem : TFisObjeto<TMedCollectionItem>
{
    QString cProdANVISA;
    QString xMotivoIsencao;
    // These batch fields repeat those of TRastroCollectionItem but are separate. Filling rastro
    // does not fill med, and filling med does not fill rastro.
    QString nLote;
    Currency qLote;
    TDateTime dFab;
    TDateTime dVal;
    Currency vPMC;

    template <class V>
    static void Campos(V&& v)
    {
        v("cProdANVISA", &TMedCollectionItem::cProdANVISA);
        v("xMotivoIsencao", &TMedCollectionItem::xMotivoIsencao);
        v("nLote", &TMedCollectionItem::nLote);
        v("qLote", &TMedCollectionItem::qLote);
        v("dFab", &TMedCollectionItem::dFab);
        v("dVal", &TMedCollectionItem::dVal);
        v("vPMC", &TMedCollectionItem::vPMC);
    }
};

class TMedCollection : public TFisObjectList<TMedCollectionItem>
{
};

// A weapon.
struct TArmaCollectionItem : TFisObjeto<TArmaCollectionItem>
{
    TnfTipoArma tpArma{};
    QString nSerie;
    QString nCano;
    QString descr;

    template <class V>
    static void Campos(V&& v)
    {
        v("tpArma", &TArmaCollectionItem::tpArma);
        v("nSerie", &TArmaCollectionItem::nSerie);
        v("nCano", &TArmaCollectionItem::nCano);
        v("descr", &TArmaCollectionItem::descr);
    }
};

class TArmaCollection : public TFisObjectList<TArmaCollectionItem>
{
};

// A presumed-credit entry.
struct TCredPresumidoCollectionItem : TFisObjeto<TCredPresumidoCollectionItem>
{
    QString cCredPresumido;
    // Rate and amount are double starting at 0.0, unlike the Currency amounts of the other item
    // groups in this file.
    double pCredPresumido = 0.0;
    double vCredPresumido = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("cCredPresumido", &TCredPresumidoCollectionItem::cCredPresumido);
        v("pCredPresumido", &TCredPresumidoCollectionItem::pCredPresumido);
        v("vCredPresumido", &TCredPresumidoCollectionItem::vCredPresumido);
    }
};

class TCredPresumidoCollection : public TFisObjectList<TCredPresumidoCollectionItem>
{
};

// A new vehicle; power, displacement and weights are texts.
struct TveicProd : TFisObjeto<TveicProd>
{
    TnfTipoOperacao tpOP{};
    QString chassi;
    QString cCor;
    QString xCor;
    QString pot;
    QString Cilin;
    QString pesoL;
    QString pesoB;
    QString nSerie;
    // Stored as text. CombDescricao reads it afresh on each call and keeps nothing, so a change
    // here shows up in the next description.
    QString tpComb;
    // "01 - ALCOOL" and so on for the codes 1 to 18 of tpComb, read as a whole number;
    // tpComb itself for 0, any other number and a text that is no number.
    [[nodiscard]] QString CombDescricao() const;
    QString nMotor;
    QString CMT;
    QString dist;
    // The years and the numeric codes tpVeic, espVeic, lota and tpRest are ints starting at 0,
    // while tpPint and cMod stay text.
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TnfCondicaoVeiculo condVeic{};
    QString cMod;
    QString cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;

    template <class V>
    static void Campos(V&& v)
    {
        v("tpOP", &TveicProd::tpOP);
        v("chassi", &TveicProd::chassi);
        v("cCor", &TveicProd::cCor);
        v("xCor", &TveicProd::xCor);
        v("pot", &TveicProd::pot);
        v("Cilin", &TveicProd::Cilin);
        v("pesoL", &TveicProd::pesoL);
        v("pesoB", &TveicProd::pesoB);
        v("nSerie", &TveicProd::nSerie);
        v("tpComb", &TveicProd::tpComb);
        v("nMotor", &TveicProd::nMotor);
        v("CMT", &TveicProd::CMT);
        v("dist", &TveicProd::dist);
        v("anoMod", &TveicProd::anoMod);
        v("anoFab", &TveicProd::anoFab);
        v("tpPint", &TveicProd::tpPint);
        v("tpVeic", &TveicProd::tpVeic);
        v("espVeic", &TveicProd::espVeic);
        v("VIN", &TveicProd::VIN);
        v("condVeic", &TveicProd::condVeic);
        v("cMod", &TveicProd::cMod);
        v("cCorDENATRAN", &TveicProd::cCorDENATRAN);
        v("lota", &TveicProd::lota);
        v("tpRest", &TveicProd::tpRest);
    }
};

// CIDE of a fuel.
struct TCIDE : TFisObjeto<TCIDE>
{
    Currency qBCProd;
    Currency vAliqProd;
    Currency vCIDE;

    template <class V>
    static void Campos(V&& v)
    {
        v("qBCProd", &TCIDE::qBCProd);
        v("vAliqProd", &TCIDE::vAliqProd);
        v("vCIDE", &TCIDE::vCIDE);
    }
};

// ICMS of a fuel.
struct TICMSComb : TFisObjeto<TICMSComb>
{
    Currency vBCICMS;
    Currency vICMS;
    Currency vBCICMSST;
    Currency vICMSST;

    template <class V>
    static void Campos(V&& v)
    {
        v("vBCICMS", &TICMSComb::vBCICMS);
        v("vICMS", &TICMSComb::vICMS);
        v("vBCICMSST", &TICMSComb::vBCICMSST);
        v("vICMSST", &TICMSComb::vICMSST);
    }
};

// ICMS of a fuel for the destination state.
struct TICMSInter : TFisObjeto<TICMSInter>
{
    Currency vBCICMSSTDest;
    Currency vICMSSTDest;

    template <class V>
    static void Campos(V&& v)
    {
        v("vBCICMSSTDest", &TICMSInter::vBCICMSSTDest);
        v("vICMSSTDest", &TICMSInter::vICMSSTDest);
    }
};

// ICMS of a fuel for the state of consumption.
struct TICMSCons : TFisObjeto<TICMSCons>
{
    Currency vBCICMSSTCons;
    Currency vICMSSTCons;
    QString UFcons;

    template <class V>
    static void Campos(V&& v)
    {
        v("vBCICMSSTCons", &TICMSCons::vBCICMSSTCons);
        v("vICMSSTCons", &TICMSCons::vICMSSTCons);
        v("UFcons", &TICMSCons::UFcons);
    }
};

// The pump meter readings of a fuel sale.
struct Tencerrante : TFisObjeto<Tencerrante>
{
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    // Both meter readings are stored as given; no difference between vEncIni and vEncFin is kept
    // or checked.
    Currency vEncIni;
    Currency vEncFin;

    template <class V>
    static void Campos(V&& v)
    {
        v("nBico", &Tencerrante::nBico);
        v("nBomba", &Tencerrante::nBomba);
        v("nTanque", &Tencerrante::nTanque);
        v("vEncIni", &Tencerrante::vEncIni);
        v("vEncFin", &Tencerrante::vEncFin);
    }
};

// An origin of a fuel.
struct TorigCombCollectionItem : TFisObjeto<TorigCombCollectionItem>
{
    TindImport indImport{};
    // The state code is an int starting at 0, while pOrig is Currency.
    int cUFOrig = 0;
    Currency pOrig;

    template <class V>
    static void Campos(V&& v)
    {
        v("indImport", &TorigCombCollectionItem::indImport);
        v("cUFOrig", &TorigCombCollectionItem::cUFOrig);
        v("pOrig", &TorigCombCollectionItem::pOrig);
    }
};

class TorigCombCollection : public TFisObjectList<TorigCombCollectionItem>
{
};

// A fuel.
struct TComb : TFisObjeto<TComb>
{
    int cProdANP = 0;
    Currency pMixGN;
    QString descANP;
    Currency pGLP;
    Currency pGNn;
    Currency pGNi;
    Currency vPart;
    QString CODIF;
    Currency qTemp;
    // A state code held directly on the fuel, independent of ICMSCons.UFcons below.
    QString UFcons;
    TCIDE CIDE;
    // The fuel's own ICMS is a TICMSComb, unrelated to TImposto::ICMS of the same item, yet both
    // are visited under the key "ICMS".
    TICMSComb ICMS;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    Currency pBio;
    TorigCombCollection origComb;

    template <class V>
    static void Campos(V&& v)
    {
        v("cProdANP", &TComb::cProdANP);
        v("pMixGN", &TComb::pMixGN);
        v("descANP", &TComb::descANP);
        v("pGLP", &TComb::pGLP);
        v("pGNn", &TComb::pGNn);
        v("pGNi", &TComb::pGNi);
        v("vPart", &TComb::vPart);
        v("CODIF", &TComb::CODIF);
        v("qTemp", &TComb::qTemp);
        v("UFcons", &TComb::UFcons);
        v("CIDE", &TComb::CIDE);
        v("ICMS", &TComb::ICMS);
        v("ICMSInter", &TComb::ICMSInter);
        v("ICMSCons", &TComb::ICMSCons);
        v("encerrante", &TComb::encerrante);
        v("pBio", &TComb::pBio);
        v("origComb", &TComb::origComb);
    }
};

// The product of an item; quantities are Currency, unit values Double.
struct TProd : TFisObjeto<TProd>
{
    QString cProd;
    int nItem = 0;
    QString cEAN;
    QString cBarra;
    QString xProd;
    QString NCM;
    TNVECollection NVE;
    QString EXTIPI;
    QString CFOP; // kept as given: neither trimmed nor checked
    QString uCom;
    Currency qCom;
    // Unit values are double while quantities and vProd are Currency. vProd is not derived from
    // them: with qCom 3 and vUnCom 2.5, vProd stays as stored rather than becoming 7.5.
    double vUnCom = 0.0;
    Currency vProd;
    QString cEANTrib;
    QString cBarraTrib;
    QString uTrib;
    Currency qTrib;
    double vUnTrib = 0.0;
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vOutro;
    // Starts at itSomaTotalNFe, so an item counts as included in the document total unless told
    // otherwise.
    TnfIndicadorTotal IndTot = TnfIndicadorTotal::itSomaTotalNFe;
    TDICollection DI;
    QString xPed;
    QString nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    // veicProd and comb are held by value, so every item carries a vehicle and a fuel group, even
    // when empty.
    TveicProd veicProd;
    TMedCollection med;
    TArmaCollection arma;
    TComb comb;
    QString nRECOPI;
    QString nFCI;
    QString CEST;
    TnfIndEscala indEscala = TnfIndEscala::ieNenhum; // not the enumeration's first member
    QString CNPJFab;
    QString cBenef;
    TCredPresumidoCollection CredPresumido;
    TIndicadorEx indBemMovelUsado = TIndicadorEx::tieNenhum;
    // Independent of the tpCredPresIBSZFM inside Imposto.IBSCBS.gCredPresIBSZFM. The two start at
    // tcpNenhum and are set separately.
    TTpCredPresIBSZFM tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpNenhum;

    template <class V>
    static void Campos(V&& v)
    {
        v("cProd", &TProd::cProd);
        v("nItem", &TProd::nItem);
        v("cEAN", &TProd::cEAN);
        v("cBarra", &TProd::cBarra);
        v("xProd", &TProd::xProd);
        v("NCM", &TProd::NCM);
        v("NVE", &TProd::NVE);
        v("EXTIPI", &TProd::EXTIPI);
        v("CFOP", &TProd::CFOP);
        v("uCom", &TProd::uCom);
        v("qCom", &TProd::qCom);
        v("vUnCom", &TProd::vUnCom);
        v("vProd", &TProd::vProd);
        v("cEANTrib", &TProd::cEANTrib);
        v("cBarraTrib", &TProd::cBarraTrib);
        v("uTrib", &TProd::uTrib);
        v("qTrib", &TProd::qTrib);
        v("vUnTrib", &TProd::vUnTrib);
        v("vFrete", &TProd::vFrete);
        v("vSeg", &TProd::vSeg);
        v("vDesc", &TProd::vDesc);
        v("vOutro", &TProd::vOutro);
        v("IndTot", &TProd::IndTot);
        v("DI", &TProd::DI);
        v("xPed", &TProd::xPed);
        v("nItemPed", &TProd::nItemPed);
        v("detExport", &TProd::detExport);
        v("rastro", &TProd::rastro);
        v("veicProd", &TProd::veicProd);
        v("med", &TProd::med);
        v("arma", &TProd::arma);
        v("comb", &TProd::comb);
        v("nRECOPI", &TProd::nRECOPI);
        v("nFCI", &TProd::nFCI);
        v("CEST", &TProd::CEST);
        v("indEscala", &TProd::indEscala);
        v("CNPJFab", &TProd::CNPJFab);
        v("cBenef", &TProd::cBenef);
        v("CredPresumido", &TProd::CredPresumido);
        v("indBemMovelUsado", &TProd::indBemMovelUsado);
        v("tpCredPresIBSZFM", &TProd::tpCredPresIBSZFM);
    }
};

// One item of the document.
struct TDetCollectionItem : TFisObjeto<TDetCollectionItem>
{
    TProd Prod;
    TImposto Imposto;
    Currency pDevol; // percentage of the goods returned
    Currency vIPIDevol;
    QString infAdProd;
    // obsCont and obsFisco are single TobsItem notes, one field name and one text each, not lists.
    TobsItem obsCont;
    TobsItem obsFisco;
    // Stored as given; it is not summed from Prod or Imposto.
    Currency vItem;
    TDFeReferenciado DFeReferenciado;

    template <class V>
    static void Campos(V&& v)
    {
        v("Prod", &TDetCollectionItem::Prod);
        v("Imposto", &TDetCollectionItem::Imposto);
        v("pDevol", &TDetCollectionItem::pDevol);
        v("vIPIDevol", &TDetCollectionItem::vIPIDevol);
        v("infAdProd", &TDetCollectionItem::infAdProd);
        v("obsCont", &TDetCollectionItem::obsCont);
        v("obsFisco", &TDetCollectionItem::obsFisco);
        v("vItem", &TDetCollectionItem::vItem);
        v("DFeReferenciado", &TDetCollectionItem::DFeReferenciado);
    }
};

class TDetCollection : public TFisObjectList<TDetCollectionItem>
{
};
