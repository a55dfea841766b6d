-- The elements of the catalogue pages of second-version document kinds: one row per element or DIV header
-- of a page (the page is a row of cfg_mkn_newmodel under a page group of the kind). A DIV row carries its
-- own id_element; an element row carries the id_element of the DIV it belongs to, or NULL outside any DIV.
-- idTypeElement: 1 text, 2 memo, 3 look-up, 4 check box, other a plain editor. hh_spr is the number of a
-- table reference book (cfg_AA_SS_TABLES.SPR_CODE), hh_spr_key and hh_spr_list its key and list fields.
-- The coordinates are the designer's (left, top, editor width and height).
IF OBJECT_ID(N'dbo.cfg_doc_page_elements') IS NULL
    CREATE TABLE dbo.cfg_doc_page_elements (
        id_row uniqueidentifier NOT NULL PRIMARY KEY,
        hh_doc_code nvarchar(10) NOT NULL,
        idPageDocument uniqueidentifier NOT NULL,
        isDivCaption bit NOT NULL DEFAULT 0,
        id_element nvarchar(50) NULL,
        idTypeElement int NULL,
        hh_discrfield nvarchar(255) NULL,
        is_not_see_caption bit NULL,
        ishaveEdism bit NULL,
        NameEdismLab nvarchar(50) NULL,
        idPosition int NULL,
        hh_namefield nvarchar(128) NULL,
        isHaveNorms bit NULL,
        minValue float NULL,
        maxValue float NULL,
        hh_spr nvarchar(20) NULL,
        hh_spr_key nvarchar(128) NULL,
        hh_spr_list nvarchar(128) NULL,
        xLeftElement int NULL,
        xTopElement int NULL,
        xEditWidth int NULL,
        xEditHeight int NULL
    )
GO
